#pragma once

// The grammar's and the units file's reasons are shown in the run's language; these cases
// read them in English, as velqo-cli gives them under the C locale.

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
