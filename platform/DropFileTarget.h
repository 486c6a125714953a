// TDropFileTarget: lets the user drop files from the desktop or a file manager onto
// chosen widgets (drop areas).
//
// A drag over an area is accepted only when it carries a non-empty list of URLs that
// each name exactly one local file (LocalFileName), the source allows copying, and the area's
// window is enabled (so a drop cannot start a second operation inside a running one). The action
// reported is always copy: the source never deletes or links what it dropped here. Only the URL
// list is looked at before the drop.
//
// A drop is answered at once, so that the source never waits for what the drop starts.
// Then, from the event loop (as soon as the window takes commands: TApplication::WhenIdle),
// Files() becomes the dropped paths in the source's order, in the platform's native
// separators, and OnDrop runs (guarded, so its errors show in the error box) with the
// drop point in the area's coordinates and the keyboard modifiers held. A drop on an
// area unregistered before then is dropped. Drops onto a child of an area that does not
// take them itself reach the area. On Linux a path keeps its bytes where they are not
// UTF-8 (NativeName.h).
//
// The target does not own its areas; an area destroyed before the target simply leaves
// the list. Destroying the target unregisters all areas.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QDropEvent;
class QMimeData;
class QUrl;
class QWidget;

class TDropFileTarget : public QObject
{
    Q_OBJECT
public:
    explicit TDropFileTarget(QObject* parent = nullptr);
    ~TDropFileTarget() override;

    // Adds area (nullptr, or an area already registered, is ignored).
    void Register(QWidget* area);
    // Removes every area, the last registered first.
    void UnregisterAll();
    // The areas registered and still alive, in the order registered.
    std::vector<QWidget*> Areas() const;

    // The paths of the last drop.
    const QStringList& Files() const { return FFiles; }

    // A drop of at least one file; the handler reads Files().
    std::function<void(const QPoint& point, Qt::KeyboardModifiers modifiers)> OnDrop;

    // The file a URL names, in native separators, or an empty string when it names no
    // single local file: only "file" URLs with no host or "localhost" (on Windows also a
    // share's host), an absolute path without U+0000, and no query, fragment, user or port.
    static QString LocalFileName(const QUrl& url);
    // Whether a drag with this data and these allowed actions would be taken.
    static bool Acceptable(const QMimeData* data, Qt::DropActions possibleActions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drop(QWidget* area, QDropEvent* event);

    std::vector<QPointer<QWidget>> FAreas;
    QStringList FFiles;
    bool FDragAcceptable = false; // what the current drag's data was found to be on entry
};
