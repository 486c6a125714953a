#include "Application.h"

#include "Exception.h"
#include "VisibleName.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <new>

TApplication* Application = nullptr;

namespace {
TApplication::TErrorBox& ErrorBox()
{
    static TApplication::TErrorBox box;
    return box;
}

void RealErrorBox(const QString& caption, const QString& text)
{
    // A message may carry a file name, which anyone can choose: in Qt's automatic mode a
    // name that looks like markup would be rendered, and an image in it loaded (from a
    // device or a FIFO, without end). The format is set before the text ever reaches it.
    QMessageBox box(QMessageBox::Critical, caption, QString(), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

// Shows every tooltip of the program as plain text, whoever set it: Qt would otherwise
// render a tip whose first line looks like markup.
class TPlainToolTips : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        if (tip.isEmpty()) {
            return false; // the parent may have one
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        TApplication::ShowPlainTip(help->globalPos(), tip, widget, widget->toolTipDuration());
        return true;
    }
};

} // namespace

void TApplication::ShowPlainTip(QPoint global, const QString& text, QWidget* owner, int msecs)
{
    // Escaped into rich text that may not wrap: plain text would be guessed at (and read
    // as markup if it looked like it), and a tooltip breaks long lines otherwise.
    QToolTip::showText(
        global, QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()),
        owner, QRect(), msecs);
}

TApplication::TApplication()
    : FInterval(std::chrono::milliseconds(10)), FLastPump(std::chrono::steady_clock::now())
{
    Application = this;
    if (QCoreApplication::instance() != nullptr) {
        FToolTips = new TPlainToolTips(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(FToolTips);
    }
}

TApplication::~TApplication()
{
    delete FToolTips;
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::SetPumpInterval(std::chrono::milliseconds interval)
{
    FInterval = interval;
}

bool TApplication::SliceUp() const
{
    return std::chrono::steady_clock::now() - FLastPump >= FInterval;
}

void TApplication::ProcessMessages()
{
    if (SliceUp()) {
        Pump(FOnPump);
    }
}

void TApplication::ProcessMessagesWhileWaiting()
{
    if (SliceUp()) {
        Pump(FOnWaitPump);
    }
}

void TApplication::AddBeforePump(QObject* owner, std::function<void()> f)
{
    FBeforePump.push_back({owner, std::move(f)});
    QObject::connect(owner, &QObject::destroyed, [this, owner] {
        std::erase_if(FBeforePump, [owner](const TBeforePump& b) { return b.Owner == owner; });
    });
}

void TApplication::WhenIdle(QObject* context, QWidget* window, std::function<void()> f)
{
    WhenIdleAfter(0, context, window, std::move(f));
}

void TApplication::WhenIdleAfter(int msecs, QObject* context, QWidget* window,
                                 std::function<void()> f)
{
    QTimer::singleShot(msecs, context, [this, context, w = QPointer<QWidget>(window), f] {
        if (w == nullptr) {
            return;
        }
        if (!w->window()->isEnabled() || QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr) {
            WhenIdleAfter(20, context, w, f);
            return;
        }
        Guard(f);
    });
}

void TApplication::Pump(const std::function<void()>& onPump)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (const TBeforePump& b : FBeforePump) {
        b.Run();
    }
    if (onPump) {
        onPump();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The slice counts from the start of this pump, so that a slow repaint does not
    // push the next pump further away; but the work always gets half a slice at least.
    FLastPump = std::max(start, steady_clock::now() - FInterval / 2);
}

TStep::TStep(std::int64_t maxUnits, std::int64_t maxChunk)
    : FLeft(maxUnits), FMaxChunk(std::max<std::int64_t>(maxChunk, 1))
{
    const std::int64_t fixed = Application != nullptr ? Application->StepUnits() : 0;
    if (fixed > 0) {
        FFixed = true;
        FLeft = std::min(FLeft, fixed);
    }
}

std::int64_t TStep::Chunk() const
{
    if (FLeft <= 0) {
        return 0;
    }
    if (FFixed) {
        return FLeft;
    }
    // The first chunk always runs, so that every step makes progress.
    if (FDone > 0 && (Application == nullptr || Application->SliceUp())) {
        return 0;
    }
    return std::min(FChunk, FLeft);
}

void TStep::Done(std::int64_t units)
{
    FDone += units;
    FLeft -= units;
    FChunk = std::min(FChunk * 2, FMaxChunk);
}

QString TApplication::ErrorText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + QLatin1Char('.');
    }
    return message;
}

TApplication::TErrorBox TApplication::SetErrorBox(TErrorBox box)
{
    TErrorBox old = std::move(ErrorBox());
    ErrorBox() = std::move(box);
    return old;
}

void TApplication::ShowException(std::exception_ptr error) noexcept
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        message = e.ShownMessage();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("メモリが不足しています");
    } catch (const std::exception& e) {
        message = VisibleText(QString::fromUtf8(e.what()));
    } catch (...) {
        message = QStringLiteral("予期しないエラーが発生しました");
    }
    try {
        const QString text = ErrorText(message);
        if (ErrorBox()) {
            ErrorBox()(FTitle, text);
        } else {
            RealErrorBox(FTitle, text);
        }
    } catch (...) {
        // Nothing sensible is left to do when even the error box fails.
    }
}
