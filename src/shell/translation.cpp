#include "translation.h"

#include "tr.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velqo {

std::optional<Language> parseLanguage(const QString& name) {
    if (name == QLatin1String("zh"))
        return Language::Chinese;
    if (name == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

Language systemLanguage() {
    return QLocale::system().language() == QLocale::English ? Language::English : Language::Chinese;
}

Language commandLineLanguage() {
    const QLocale::Language system = QLocale::system().language();
    return system == QLocale::English || system == QLocale::C ? Language::English
                                                              : Language::Chinese;
}

namespace {
Language installed = Language::Chinese;

struct ErrnoText {
    int number;
    const char* name;
    const char* text; // marked for translation; its English is glibc's C-locale text
};

const ErrnoText kErrnoTexts[] = {
    {ENOENT, "ENOENT", QT_TRANSLATE_NOOP("velqo", "没有那个文件或目录")},
    {EACCES, "EACCES", QT_TRANSLATE_NOOP("velqo", "权限不够")},
    {EPERM, "EPERM", QT_TRANSLATE_NOOP("velqo", "不允许的操作")},
    {EBUSY, "EBUSY", QT_TRANSLATE_NOOP("velqo", "设备或资源忙")},
    {EISDIR, "EISDIR", QT_TRANSLATE_NOOP("velqo", "是一个目录")},
    {ENOTDIR, "ENOTDIR", QT_TRANSLATE_NOOP("velqo", "不是目录")},
    {ENOSPC, "ENOSPC", QT_TRANSLATE_NOOP("velqo", "设备上没有空间")},
    {EEXIST, "EEXIST", QT_TRANSLATE_NOOP("velqo", "文件已存在")},
    {EROFS, "EROFS", QT_TRANSLATE_NOOP("velqo", "只读文件系统")},
    {ELOOP, "ELOOP", QT_TRANSLATE_NOOP("velqo", "符号链接的层数过多")},
    {ENAMETOOLONG, "ENAMETOOLONG", QT_TRANSLATE_NOOP("velqo", "文件名过长")},
    {EIO, "EIO", QT_TRANSLATE_NOOP("velqo", "输入/输出错误")},
    {ENXIO, "ENXIO", QT_TRANSLATE_NOOP("velqo", "没有那个设备或地址")},
    {ENODEV, "ENODEV", QT_TRANSLATE_NOOP("velqo", "没有那个设备")},
    {EMFILE, "EMFILE", QT_TRANSLATE_NOOP("velqo", "打开的文件过多")},
    {EPIPE, "EPIPE", QT_TRANSLATE_NOOP("velqo", "断开的管道")},
    {EFBIG, "EFBIG", QT_TRANSLATE_NOOP("velqo", "文件过大")},
    {EAGAIN, "EAGAIN", QT_TRANSLATE_NOOP("velqo", "资源暂时不可用")},
    {EINVAL, "EINVAL", QT_TRANSLATE_NOOP("velqo", "无效的参数")},
    {ETXTBSY, "ETXTBSY", QT_TRANSLATE_NOOP("velqo", "文本文件忙")},
    {ECONNREFUSED, "ECONNREFUSED", QT_TRANSLATE_NOOP("velqo", "拒绝连接")},
    {ETIMEDOUT, "ETIMEDOUT", QT_TRANSLATE_NOOP("velqo", "连接超时")},
};

#ifdef Q_OS_WIN
// Windows gives a file's or a port's error as its system error code's message
// (FormatMessage, in the system's language): the codes that mean one of the errno values
// above.
const std::pair<int, int> kWindowsCodes[] = {
    {2, ENOENT},   // ERROR_FILE_NOT_FOUND
    {3, ENOENT},   // ERROR_PATH_NOT_FOUND
    {4, EMFILE},   // ERROR_TOO_MANY_OPEN_FILES
    {5, EACCES},   // ERROR_ACCESS_DENIED
    {19, EROFS},   // ERROR_WRITE_PROTECT
    {32, EBUSY},   // ERROR_SHARING_VIOLATION
    {80, EEXIST},  // ERROR_FILE_EXISTS
    {109, EPIPE},  // ERROR_BROKEN_PIPE
    {112, ENOSPC}, // ERROR_DISK_FULL
    {183, EEXIST}, // ERROR_ALREADY_EXISTS
    {206, ENAMETOOLONG}, // ERROR_FILENAME_EXCED_RANGE
    {267, ENOTDIR}, // ERROR_DIRECTORY
};

// A system error code's message as Qt gives it (FormatMessage, the line break cut off).
QString windowsMessage(int code) {
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                   reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = buffer ? QString::fromWCharArray(buffer) : QString();
    LocalFree(buffer);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}
#endif

QString errnoText(int number) {
    for (const ErrnoText& e : kErrnoTexts)
        if (e.number == number)
            return trShown(QString::fromUtf8(e.text));
    return {};
}

// The errno values strerror is asked about: glibc's last is 133 (EHWPOISON), the C runtime
// of Windows stops below 150.
constexpr int kLastErrno = 150;

QString errnoName(int number) {
    for (const ErrnoText& e : kErrnoTexts)
        if (e.number == number)
            return QLatin1String(e.name);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* name = strerrorname_np(number))
        return QLatin1String(name);
#endif
    return QStringLiteral("errno %1").arg(number);
}

} // namespace

namespace {
// Qt gives four errno values its own text (qt_error_string, translated in the context
// QIODevice by qtbase's translation): a port that cannot be opened says it so.
const std::pair<int, const char*> kQtErrnoTexts[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EMFILE, "Too many open files"},
    {ENOSPC, "No space left on device"},
};
} // namespace

QString systemErrorText(const QString& systemText) {
    if (systemText.isEmpty())
        return systemText;
    for (const auto& [number, source] : kQtErrnoTexts)
        if (systemText == QCoreApplication::translate("QIODevice", source))
            return errnoText(number);
#ifdef Q_OS_WIN
    for (const auto& [code, number] : kWindowsCodes)
        if (windowsMessage(code) == systemText)
            return errnoText(number);
#endif
    for (int number = 1; number <= kLastErrno; ++number) {
        if (QString::fromLocal8Bit(std::strerror(number)) != systemText)
            continue;
        if (const QString text = errnoText(number); !text.isEmpty())
            return text;
        return installed == Language::English ? systemText
                                              : Tr::tr("系统错误 %1").arg(errnoName(number));
    }
    return systemText;
}

Language installedLanguage() {
    return installed;
}

bool installTranslators(Language language) {
    installed = language;
    auto* app = QCoreApplication::instance();
    // Qt's own texts (the file dialog, its errors, the context menus of edits) in the language
    // of the rest of the window: Debian's qt6-translations-l10n, Windows' deployed
    // translations. Installed first: a translator installed later is asked first, so Velqo's
    // own win.
    const QLocale qtLocale = language == Language::Chinese
                                 ? QLocale(QLocale::Chinese, QLocale::China)
                                 : QLocale(QLocale::English);
    auto* qt = new QTranslator(app);
    if (qt->load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Qt SerialPort's own errors ("Permission error while locking the device").
    auto* serial = new QTranslator(app);
    if (serial->load(qtLocale, QStringLiteral("qtserialport"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(serial);
    if (language == Language::Chinese)
        return true; // Velqo's texts are Chinese in the source
    auto* own = new QTranslator(app);
    if (!own->load(QStringLiteral(":/i18n/velqo_en.qm")))
        return false;
    QCoreApplication::installTranslator(own);
    return true;
}

} // namespace velqo
