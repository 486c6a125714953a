// The start-up failure box names the exception's class as written in the source, whatever
// compiler built the program (each spells type names its own way).
#include "Exception.h"
#include "StartupError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(StartupErrorText, NamesTheClassAsWrittenInTheSource)
{
    const QString own = StartupErrorText(
        std::make_exception_ptr(EFOpenError(QStringLiteral("ファイル a.bin は開けません"))),
        QStringLiteral("Quorvel.exe"));
    EXPECT_TRUE(own.startsWith(QStringLiteral("EFOpenErrorがモジュール Quorvel.exe の ")))
        << own.toStdString();
    EXPECT_TRUE(own.endsWith(QStringLiteral(" で発生しました。\nファイル a.bin は開けません.")))
        << own.toStdString();
    const QString standard = StartupErrorText(
        std::make_exception_ptr(std::runtime_error("no memory")), QStringLiteral("Quorvel"));
    EXPECT_TRUE(standard.startsWith(QStringLiteral("std::runtime_errorがモジュール Quorvel の ")))
        << standard.toStdString();
}

} // namespace
