#include "hikaku.h"

#include "Application.h"
#include "CompProgress.h"
#include "Controls.h"
#include "DataValuesForm.h"
#include "DiffListForm.h"
#include "DiffNavigator.h"
#include "DockLayout.h"
#include "DropFileTarget.h"
#include "FindForm.h"
#include "Memo.h"
#include "Menu.h"
#include "OpenDialog.h"
#include "Progress.h"
#include "RichEdit.h"
#include "Splitter.h"
#include "StatusBar.h"
#include "VisibleName.h"

#include <QFrame>
#include <QMenuBar>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

TForm1* Form1 = nullptr;
bool FilesMatch = false;

namespace {
const QString kDropPrompt = QStringLiteral("ここに比較したいファイルをドロップします。");
// The window's client area at start-up (below the menu bar), and the height of the two
// file panels there, in pixels; the log, the splitters and the panels are laid out on them.
constexpr int kClientWidth = 841;
constexpr int kClientHeight = 547;
constexpr int kPanelHeight = 465;

// Names for assistive technology of the parts that show no caption of their own, and
// the colour it is told marks a differing byte.
void NameForReaders(TForm1& form)
{
    form.RichEdit1->setAccessibleName(QStringLiteral("左のファイル"));
    form.RichEdit2->setAccessibleName(QStringLiteral("右のファイル"));
    form.Logmemo->setAccessibleName(QStringLiteral("ログ"));
    for (TRichEdit* pane : {form.RichEdit1, form.RichEdit2}) {
        pane->SetFlaggedColour(clRed);
    }
    const QString panels[] = {QStringLiteral("比較結果"), QStringLiteral("左のファイルのサイズ"),
                              QStringLiteral("右のファイルのサイズ"), QStringLiteral("予備")};
    int panel = 0;
    for (const QString& name : panels) {
        form.StatusBar1->SetPanelName(panel++, name);
    }
}

// FileOpen, after which, however it ended, the pane's accessible description names the
// file it shows, or nothing when the load left it empty.
void OpenInto(TForm1& form, const QString& fileName, int side)
{
    TRichEdit* pane = side == 1 ? form.RichEdit1 : form.RichEdit2;
    const auto describe = [&] {
        pane->setAccessibleDescription(pane->Store().Count() > 0 ? VisibleName(fileName)
                                                                 : QString());
    };
    try {
        form.FileOpen(fileName, side);
    } catch (...) {
        describe();
        throw;
    }
    describe();
}
} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    SetMainForm(true);
    SetCaption(QStringLiteral("ラビッカ Ver.0.5"));
    setFont(ProportionalFont());

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog2 = new TOpenDialog(this);
    BuildMenu();
    BuildClientArea();
    DropFileTarget1 = new TDropFileTarget(this);
    DropFileTarget2 = new TDropFileTarget(this);
    DropFileTarget1->OnDrop = [this](const QPoint&, Qt::KeyboardModifiers) {
        DropFileTarget1Drop();
    };
    DropFileTarget2->OnDrop = [this](const QPoint&, Qt::KeyboardModifiers) {
        DropFileTarget2Drop();
    };

    OnClose = [this] { FormClose(); };
    OnCloseQuery = [this] { return FormCloseQuery(); };

    move(255, 296);
    resize(kClientWidth, kClientHeight + layout()->menuBar()->sizeHint().height());
    // The navigator that works the panes in finding the differences.
    FNavigator = std::make_unique<TDiffNavigator>(Panes(), [this] { ShowDiffList(); });
    FNavigator->OnShowValues = [this](TRichEdit* pane) { ShowDataValues(pane); };
    FNavigator->OnFind = [this](TRichEdit* pane) { ShowFind(pane); };
    FNavigator->OnFindNext = [this](bool forward, TRichEdit* pane) { FindNext(forward, pane); };
    FCreated = true;
    FormCreate();
}

void TForm1::ShowDiffList()
{
    if (FDiffList == nullptr) {
        FDiffList = new TDiffListForm(this, Panes(), *FNavigator);
    }
    FDiffList->Open();
}

void TForm1::ShowDataValues(TRichEdit* pane)
{
    if (FDataValues == nullptr) {
        FDataValues = new TDataValuesForm(this, Panes());
    }
    FDataValues->Open(pane);
}

TFindForm& TForm1::Find()
{
    if (FFind == nullptr) {
        FFind = new TFindForm(this, Panes());
    }
    return *FFind;
}

void TForm1::ShowFind(TRichEdit* pane)
{
    Find().Open(pane);
}

void TForm1::FindNext(bool forward, TRichEdit* pane)
{
    Find().FindNext(forward, pane);
}

TForm1::~TForm1()
{
    // Its hooks in the panes go while the panes are whole.
    delete FDataValues;
    // A search under way lets go of the panes' files before the panes do.
    delete FFind;
    delete OpenDialog1;
    delete OpenDialog2;
}

void TForm1::BuildClientArea()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->setMenuBar(MainMenu1->BuildMenuBar(this));
    auto* client = new QWidget(this);
    top->addWidget(client, 1);
    FClientLayout = new TDockLayout(client);

    const auto makePanel = [client](int width) {
        auto* panel = new QFrame(client);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        panel->resize(width, kPanelHeight);
        return panel;
    };
    const auto fillPanel = [](QFrame* panel, TRichEdit* pane, TLabel* label) {
        auto* inner = new TDockLayout(panel);
        pane->resize(panel->width() - 2, 423);
        inner->AddWidget(pane, alBottom);
        label->move(8, 8);
        label->SetCaption(kDropPrompt);
        inner->AddWidget(label, alNone);
    };

    StatusBar1 = new TStatusBar(client);
    StatusBar1->SetPanelWidths({200, 200, 200, 150});
    Logmemo = new TMemo(client);
    Logmemo->resize(kClientWidth, 60);
    Splitter2 = new TSplitter(client);
    Splitter2->resize(kClientWidth, 4);
    Splitter2->OnMoved = [this] { Splitter2Moved(); };
    Panel1 = makePanel(401);
    Splitter1 = new TSplitter(client);
    Splitter1->resize(3, kPanelHeight);
    Panel2 = makePanel(437);

    FClientLayout->AddWidget(StatusBar1, alBottom);
    FClientLayout->AddWidget(Logmemo, alBottom);
    FClientLayout->AddWidget(Splitter2, alBottom);
    FClientLayout->AddWidget(Panel1, alLeft);
    FClientLayout->AddWidget(Splitter1, alLeft);
    FClientLayout->AddWidget(Panel2, alClient);

    RichEdit1 = new TRichEdit(Panel1);
    Label1 = new TLabel(Panel1);
    fillPanel(Panel1, RichEdit1, Label1);
    RichEdit2 = new TRichEdit(Panel2);
    Label2 = new TLabel(Panel2);
    fillPanel(Panel2, RichEdit2, Label2);

    setTabOrder(Logmemo, RichEdit1);
    setTabOrder(RichEdit1, RichEdit2);
    NameForReaders(*this);
}

void TForm1::BuildMenu()
{
    FMainMenu = std::make_unique<TMainMenu>();
    MainMenu1 = FMainMenu.get();
    File1 = MainMenu1->Add(QStringLiteral("ファイル(&F)"));
    Open1 = File1->Add(QStringLiteral("ファイル（左）を開く(&O)"),
                       QStringLiteral("ファイルを設定|比較もとのファイルを設定します。"));
    N2 = File1->Add(QStringLiteral("ファイル（右）を開く"),
                    QStringLiteral("ファイル設定|比較先となるファイルを設定します。"));
    N1 = File1->Add(QStringLiteral("-"));
    N6 = File1->Add(QStringLiteral("ファイルアサインをリセットする"),
                    QStringLiteral("リセット|ファイル設定を最初からやり直し。"));
    N5 = File1->Add(QStringLiteral("-"));
    Exit1 = File1->Add(QStringLiteral("終了(&Q)"),
                       QStringLiteral("終了|このアプリケーションを終了します。"));
    N3 = MainMenu1->Add(QStringLiteral("操作"));
    N4 = N3->Add(QStringLiteral("比較（コンペア）開始"));
    N4->SetEnabled(false);
    Help1 = MainMenu1->Add(QStringLiteral("ヘルプ(&H)"));
    About1 = Help1->Add(QStringLiteral("バージョン情報..."));
    About1->SetEnabled(false);

    Open1->OnClick = [this] { Open1Click(); };
    N2->OnClick = [this] { N2Click(); };
    N6->OnClick = [this] { N6Click(); };
    Exit1->OnClick = [this] { Exit1Click(); };
    N4->OnClick = [this] { N4Click(this); };
}

void TForm1::LogMake(const QString& message)
{
    Logmemo->Store().Append(TLogStamp::Now(), message);
}

void TForm1::LogMake(TLogKind kind, std::int64_t line)
{
    Logmemo->Store().AppendRecord(TLogStamp::Now(), kind, line);
}

int TForm1::OuterHeight() const
{
    return frameGeometry().height();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    if (FCreated) {
        Application->Guard([this] { FormResize(); });
    }
}

void TForm1::moveEvent(QMoveEvent* event)
{
    TForm::moveEvent(event);
    // A window manager's frame arrives as a move (the window goes into its frame), not as
    // a resize: the outer height has grown, and the panes follow it as after a resize.
    if (FCreated && OuterHeight() != FPaneOuterHeight) {
        Application->Guard([this] { FormResize(); });
    }
}

void TForm1::SetPaneHeights()
{
    FPaneOuterHeight = OuterHeight();
    const int h = OuterHeight() - Logmemo->height() - StatusBar1->height() - 100;
    // A window too low for the log and the status bar gives no room: zero, not less.
    const int applied = std::max(0, h);
    for (TRichEdit* pane : {RichEdit1, RichEdit2}) {
        pane->resize(pane->width(), applied);
        if (QLayout* layout = pane->parentWidget()->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}

void TForm1::FormResize()
{
    SetPaneHeights();
}

void TForm1::Splitter2Moved()
{
    SetPaneHeights();
}

void TForm1::Open1Click()
{
    if (OpenDialog1->Execute()) {
        OpenInto(*this, OpenDialog1->FileName(), 1);
    }
}

void TForm1::N2Click()
{
    if (OpenDialog2->Execute()) {
        OpenInto(*this, OpenDialog2->FileName(), 2);
    }
}

void TForm1::N6Click()
{
    if (FDiffList != nullptr) {
        FDiffList->FilesChanged();
    }
    if (FFind != nullptr) {
        FFind->FilesChanged();
    }
    Comparison.Reset();
    RichEdit1->Clear();
    RichEdit2->Clear();
    RichEdit1->setAccessibleDescription(QString());
    RichEdit2->setAccessibleDescription(QString());
    N4->SetEnabled(false);
    Label1->SetCaption(kDropPrompt);
    Label2->SetCaption(kDropPrompt);
    StatusBar1->SetPanelText(0, QStringLiteral("ファイルがリセットされました"));
    StatusBar1->SetPanelText(1, QString());
    StatusBar1->SetPanelText(2, QString());
}

bool TForm1::FormCloseQuery()
{
    // While a load or a comparison runs the window is disabled, so a request now comes from
    // the window manager: the window cannot go from under the running operation, whose
    // stop button is the way out of it.
    return isEnabled();
}

void TForm1::ClearVerdict()
{
    const QString text = StatusBar1->PanelText(0);
    if (text == kVerdictMatch || text == kVerdictDiffer) {
        StatusBar1->SetPanelText(0, QString());
    }
}

void TForm1::Exit1Click()
{
    Close();
}

void TForm1::DropFileTarget1Drop()
{
    Label1->SetCaption(IsolatedName(DropFileTarget1->Files().first()) +
                       QStringLiteral("に設定しました。"));
    OpenInto(*this, DropFileTarget1->Files().first(), 1);
}

void TForm1::DropFileTarget2Drop()
{
    Label2->SetCaption(IsolatedName(DropFileTarget2->Files().first()) +
                       QStringLiteral("に設定しました。"));
    OpenInto(*this, DropFileTarget2->Files().first(), 2);
}

void TForm1::FormCreate()
{
    DropFileTarget1->Register(Panel1);
    DropFileTarget2->Register(Panel2);
    FilesMatch = false;
}

void TForm1::FormClose()
{
    DropFileTarget1->UnregisterAll();
    DropFileTarget2->UnregisterAll();
}
