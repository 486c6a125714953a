// For the benchmarks that time whole processes: this program started again as a child, or
// GNU grep on the same file for the same bytes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end in the C locale (offscreen, should it open windows): its time
// in milliseconds, and what it wrote on standard output, trimmed.
inline double RunTimed(const QString& program, const QStringList& args, QByteArray* said = nullptr)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    p.waitForFinished(-1);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (said != nullptr) {
        *said = p.readAllStandardOutput().trimmed();
    }
    return ms;
}

// The time of `LC_ALL=C grep -c -F -a` for these bytes in the file, in milliseconds. The
// bytes reach grep as a shell's printf spells them: in octal, which every printf reads.
inline double GrepTime(const QString& file, const QByteArray& pattern)
{
    QString octal;
    for (const char c : pattern) {
        octal += QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QLatin1Char('0'));
    }
    return RunTimed(QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("grep -c -F -a \"$(printf '%1')\" \"$0\" > /dev/null").arg(octal),
                     file});
}
