// TForm1: the main window. It holds the two dump panes, the log, the status bar, the
// menus, the open dialogs and the drop areas, and does the program's work: loading a
// file as a dump (FileOpen), comparing the two dumps (N4Click) and logging (LogMake).
//
// Made and deleted by CreateForms / DestroyForms (Forms.h), which set Form1 as its
// construction begins; its own handlers reach it through `this`. Owns every control it
// shows.
#pragma once

#include "ComparedPanes.h"
#include "Comparison.h"
#include "Form.h"
#include "LoadComparison.h"
#include "LogStore.h"

#include <QString>
#include <cstdint>
#include <memory>

class QFileSystemWatcher;
class QFrame;
class TFileBytes;
class TDockLayout;
class TDataValuesForm;
class TFindForm;
class TDiffListForm;
class TDiffNavigator;
class TDropFileTarget;
class TLabel;
class TMainMenu;
class TMemo;
class TMenuItem;
class TOpenDialog;
class TRichEdit;
class TSplitter;
class TStatusBar;

// The verdicts that a comparison that ran to its end writes into status panel 0.
inline const QString kVerdictMatch = QStringLiteral("２つのファイルは一致しています。");
inline const QString kVerdictDiffer = QStringLiteral("２つのファイルは不一致です。");

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's parts, in the order of their declaration.
    TOpenDialog* OpenDialog1;
    TSplitter* Splitter1;
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Open1;
    TMenuItem* N1;
    TMenuItem* Exit1;
    TMenuItem* Help1;
    TMenuItem* About1;
    TStatusBar* StatusBar1;
    TMenuItem* N2;
    TOpenDialog* OpenDialog2;
    TMemo* Logmemo;
    TMenuItem* N3;
    TMenuItem* N4;
    TRichEdit* RichEdit1;
    TRichEdit* RichEdit2;
    TSplitter* Splitter2;
    TMenuItem* N5;
    TMenuItem* N6;
    QFrame* Panel1;
    TDropFileTarget* DropFileTarget1;
    TDropFileTarget* DropFileTarget2;
    QFrame* Panel2;
    TLabel* Label1;
    TLabel* Label2;

    // Handlers.
    void FormCreate();
    void FormClose();
    // Whether the window may close now: not during a load or a comparison.
    bool FormCloseQuery();
    void FormResize();
    void Splitter2Moved();
    void Open1Click();
    void N2Click();
    void N6Click();
    void Exit1Click();
    void DropFileTarget1Drop();
    void DropFileTarget2Drop();

    // Loads a file as a dump into side 1 (left) or any other side (right); then, after
    // a load that ran to its end with both panes holding lines, compares them.
    void FileOpen(const QString& fileName, int side);
    // Appends a time-stamped entry to the log.
    void LogMake(const QString& message);
    // The same for the comparison's entries, kept as compact records.
    void LogMake(TLogKind kind, std::int64_t line = 0);
    // The entries of `count` lines from `line` on, all of one kind and one time stamp.
    void LogMake(TLogKind kind, std::int64_t line, std::int64_t count);
    // Compares the two dumps line by line (started only by FileOpen).
    void N4Click(QObject* sender);
    // Empties status panel 0 when it holds a verdict, which the panes no longer bear out
    // once one of them changes; any other text there (the reset's) stays.
    void ClearVerdict();

    // The window's outer height, frame and caption included.
    int OuterHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildMenu();
    void BuildClientArea();
    void SetPaneHeights();

    std::unique_ptr<TMainMenu> FMainMenu;
    TDockLayout* FClientLayout = nullptr;
    bool FCreated = false;
    int FPaneOuterHeight = -1; // the outer height the pane heights were set for

    // --- Finding the differences ---
public:
    // What the last comparison found: the lines that differ, how it ended, its verdict.
    // A new comparison begins it afresh; the reset and every load reset it.
    TComparison Comparison;
    // What the last load found by comparing its file with the other pane's as it read
    // it: the comparison after it takes the blocks known to agree without reading them.
    TLoadComparison LoadComparison;
    // Jumps, the panes in step, scroll-bar marks, cell tooltips, context menus.
    TDiffNavigator* Navigator() const { return FNavigator.get(); }

    // The panes, the log and the index, as the navigator and the list take them.
    TComparedPanes Panes() const { return {RichEdit1, RichEdit2, Logmemo, &Comparison}; }
    // Opens the list of differences (Ctrl+L), made on first use.
    void ShowDiffList();
    // The list's window, or nullptr before it was first opened.
    TDiffListForm* DiffList() const { return FDiffList; }

    // Opens the window データの解釈 (Ctrl+I) at a pane's caret, made on first use.
    void ShowDataValues(TRichEdit* pane);
    // That window, or nullptr before it was first opened.
    TDataValuesForm* DataValues() const { return FDataValues; }
    // Opens the window 検索 (Ctrl+F), and finds again (F3, Shift+F3), from a pane's caret
    // (nullptr: the pane searched from before); made on first use.
    void ShowFind(TRichEdit* pane);
    void FindNext(bool forward, TRichEdit* pane);
    // That window, or nullptr before it was first opened.
    TFindForm* FindWindow() const { return FFind; }

private:
    std::unique_ptr<TDiffNavigator> FNavigator;
    TDiffListForm* FDiffList = nullptr;     // a child window: the main window deletes it
    TDataValuesForm* FDataValues = nullptr; // a child window too
    TFindForm* FFind = nullptr;             // and this one
    TFindForm& Find();

    // --- Files that change after their load ---
public:
    // Looks out for the side's file changing now that its pane shows it (nothing when
    // the pane keeps its bytes itself).
    void WatchFile(int side);

private:
    void FileMayHaveChanged(const QString& path);
    void ReportChange(int side, std::weak_ptr<TFileBytes> file);
    QFileSystemWatcher* FWatcher = nullptr;
    bool FAskingAboutChange = false; // a change's box is open
};

extern TForm1* Form1;

// A long operation's busy state: shows its progress dialog and disables the main
// window; at the scope's end, on every way out (an exception included), closes the
// dialog and enables the window again.
class TBusyScope
{
public:
    TBusyScope(TForm* dialog, TForm* window);
    ~TBusyScope();
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TForm* FDialog;
    TForm* FWindow;
};
// Whether the last comparison found the files equal.
extern bool FilesMatch;
