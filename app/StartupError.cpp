/*
 * Shows the main window in the state the launching process requested, and turns an exception
 * caught during start-up into a modal message box. ShowStartupError takes the program's file name
 * from the application object, which must therefore exist, and StartupErrorText rethrows the
 * stored exception to learn its class, message and address.
 */
#include "StartupError.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <typeinfo>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#ifndef _MSC_VER
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#endif

namespace {
QString ClassName(const std::type_info& type)
{
    // The type's name follows the compiler's ABI, not the system: Microsoft's compiler
    // gives "class EFOpenError", GCC and Clang (mingw too) give an Itanium-mangled name.
#ifdef _MSC_VER
    QString name = QString::fromLatin1(type.name());
    name.remove(QStringLiteral("class "));
    return name;
#else
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. A non-zero
    // status leaves no usable result, so the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 ? demangled.get() : type.name());
#endif
}
} // namespace

void ShowMainForm(QWidget& window)
{
#ifdef _WIN32
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    // wShowWindow has meaning only when this flag is set. Values other than those tested below end
    // in a normal show().
    if ((info.dwFlags & STARTF_USESHOWWINDOW) != 0) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED) {
            window.showMaximized();
            return;
        }
        if (info.wShowWindow == SW_SHOWMINNOACTIVE || info.wShowWindow == SW_SHOWMINIMIZED) {
            window.showMinimized();
            return;
        }
    }
#endif
    window.show();
}

QString StartupErrorText(std::exception_ptr error, const QString& programName)
{
    QString className = QStringLiteral("Exception");
    QString message;
    const void* address = nullptr;
    try {
        // Rethrowing is the only way to reach the object behind an exception_ptr. `error` keeps it
        // alive, and typeid on the reference gives the thrown class, not the base named in the
        // handler.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        className = ClassName(typeid(e));
        message = e.Message();
        address = &e;
    } catch (const std::exception& e) {
        className = ClassName(typeid(e));
        message = QString::fromUtf8(e.what());
        address = &e;
    } catch (...) {
        message = QStringLiteral("予期しないエラーが発生しました");
    }
    // At least eight upper-case hex digits, zero-padded: 0x12ab34 gives "0012AB34", and a longer
    // address is not cut. An exception of unknown type leaves the address null, giving "00000000".
    const QString where = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 8, 16,
                                                   QLatin1Char('0')).toUpper();
    QString text = className + QStringLiteral("がモジュール ") + programName + QStringLiteral(" の ") +
                   where + QStringLiteral(" で発生しました。\n") + message;
    // Only an ASCII full stop counts, so an empty message or one ending in "。" gets one added.
    if (!message.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('.');
    }
    return text;
}

void ShowStartupError(std::exception_ptr error)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーション エラー"),
                    StartupErrorText(error, program), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // the message may carry a name from outside
    box.setWindowModality(Qt::ApplicationModal);
    // exec() runs its own event loop, so the box works before the application's has started, and
    // returns once it is dismissed.
    box.exec();
}
