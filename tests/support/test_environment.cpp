// Linked into every test program, run before main:
// - the backups, the window's geometry and whatever else the programs keep under the user's
//   data and config folders go to the build tree, never to the home of whoever runs the tests
//   (a test that wants a folder of its own sets the variable itself, after this has run);
// - the tests read the Chinese texts: neither this program nor one it starts takes English
//   from the locale of whoever runs them (a test that wants English says --lang en or sets
//   LANG itself).

#include <QByteArray>
#include <QtGlobal>

namespace {

const bool kTestEnvironment = [] {
    const QByteArray home(VELQO_TEST_HOME);
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    return true;
}();

} // namespace
