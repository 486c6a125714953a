#include "DropFileTarget.h"

#include "Application.h"
#include "NativeName.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>

TDropFileTarget::TDropFileTarget(QObject* parent) : QObject(parent) {}

TDropFileTarget::~TDropFileTarget()
{
    UnregisterAll();
}

void TDropFileTarget::Register(QWidget* area)
{
    if (area == nullptr ||
        std::find(FAreas.begin(), FAreas.end(), QPointer<QWidget>(area)) != FAreas.end()) {
        return;
    }
    FAreas.emplace_back(area);
    area->setAcceptDrops(true);
    area->installEventFilter(this);
}

void TDropFileTarget::UnregisterAll()
{
    while (!FAreas.empty()) {
        const QPointer<QWidget> area = FAreas.back();
        FAreas.pop_back();
        if (area != nullptr) {
            area->removeEventFilter(this);
            area->setAcceptDrops(false);
        }
    }
}

std::vector<QWidget*> TDropFileTarget::Areas() const
{
    std::vector<QWidget*> areas;
    for (const QPointer<QWidget>& area : FAreas) {
        if (area != nullptr) {
            areas.push_back(area);
        }
    }
    return areas;
}

QString TDropFileTarget::LocalFileName(const QUrl& url)
{
    // QUrl::isLocalFile and toLocalFile take "file://data/x" as the folder /data/x,
    // "file:rel" as a path relative to wherever the program runs, and keep a %00 that
    // the system call then reads as the end of the name: each would load a file other
    // than the one named. Only the plain form names exactly one file.
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1) {
        return QString();
    }
    const QString host = url.host();
    QUrl plain = url;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        plain.setHost(QString()); // this machine, the same as no host
    } else if (!host.isEmpty()) {
#ifndef _WIN32
        return QString(); // another machine's file is not a local file here
#endif
        // On Windows a host names a share (\\host\share\...): one file all the same.
    }
    const QString path = plain.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return QString();
    }
#ifdef _WIN32
    const QString local = plain.toLocalFile();
#else
    // The path's own bytes as the URL encodes them: a name that is not UTF-8 keeps them
    // (NativeName.h), where reading it as text would put U+FFFD in their place.
    const QString local =
        NameFromNative(QByteArray::fromPercentEncoding(plain.path(QUrl::FullyEncoded).toLatin1()));
#endif
    if (local.isEmpty() || !QDir::isAbsolutePath(local) || local.contains(QChar(u'\0'))) {
        return QString();
    }
    return QDir::toNativeSeparators(local);
}

bool TDropFileTarget::Acceptable(const QMimeData* data, Qt::DropActions possibleActions)
{
    if (data == nullptr || !data->hasUrls() || !(possibleActions & Qt::CopyAction)) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return !LocalFileName(url).isEmpty();
    });
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    auto* area = static_cast<QWidget*>(watched);
    auto* drop = static_cast<QDropEvent*>(event);
    // The URL list comes from the source process (a round trip on X11): read it when the
    // drag enters and at the drop, not on every move.
    bool accepted = false;
    if (type == QEvent::DragMove) {
        accepted = FDragAcceptable && (drop->possibleActions() & Qt::CopyAction);
    } else {
        accepted = Acceptable(drop->mimeData(), drop->possibleActions());
        FDragAcceptable = accepted && type == QEvent::DragEnter;
    }
    if (!accepted || !area->window()->isEnabled()) {
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        Drop(area, drop);
    }
    return true;
}

void TDropFileTarget::Drop(QWidget* area, QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        files.append(LocalFileName(url)); // all named one file when the drop was accepted
    }
    if (files.isEmpty()) {
        return;
    }
    // The point is in the area's own coordinates: Qt has already mapped it there.
    const QPoint point = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The source (a file manager) waits until the drop has been answered, which happens
    // when this event returns; the handler may load and compare for minutes, or show an
    // error box, so it runs afterwards, from the event loop.
    Application->WhenIdle(this, area, [this, area, files, point, modifiers] {
        if (std::find(FAreas.begin(), FAreas.end(), QPointer<QWidget>(area)) == FAreas.end()) {
            return; // unregistered in the meantime: the window is going
        }
        FFiles = files;
        Application->Fire(OnDrop, point, modifiers);
    });
}
