#pragma once

// Texts are shown in the run's language (Chinese is the source); cases that read them in
// English, as velqo-cli gives them under the C locale, install the English translation.

#include "qt_environment.h"
#include "translation.h"

namespace velqo::test {

class EnglishTexts final : public QtEnvironment {
public:
    void SetUp() override {
        QtEnvironment::SetUp();
        velqo::installTranslators(velqo::Language::English);
    }
};

} // namespace velqo::test
