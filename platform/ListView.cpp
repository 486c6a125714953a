/*
 * Turns the table's signals into one callback. Activating a row and moving the current row both
 * end in Choose, which fires OnChoose. SetCurrentRow raises FQuiet around its own move, so the
 * same signal then passes without a choice.
 */
#include "ListView.h"

#include "Application.h"
#include "Controls.h"

#include <QHeaderView>

TListView::TListView(QWidget* parent) : QTableView(parent)
{
    setFont(ProportionalFont());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    // Rows of one fixed height and no row headers: the view never measures a row, so a
    // million rows cost what thirty do.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A double click on row 5 while row 2 is current chooses row 5 twice: once as the current row
    // moves, once as it is activated. Enter on the current row comes through here alone.
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { Choose(index.row()); });
}

void TListView::SetModel(QAbstractItemModel* model)
{
    setModel(model);
    // setModel gives the view a new selection model, so the connection has to be made after it,
    // and again for each model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The current index is invalid when no row is current, and then there is nothing
                // to choose.
                if (!FQuiet && current.isValid()) {
                    Choose(current.row());
                }
            });
}

int TListView::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListView::SetCurrentRow(int row)
{
    // With 30 rows, 0 to 29 are taken; -1 or 30 leaves the current row as it was.
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) {
        return;
    }
    // The signal is emitted inside setCurrentIndex, so the flag needs to be up only for the length
    // of this call.
    FQuiet = true;
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    FQuiet = false;
}

void TListView::Choose(int row)
{
    if (row >= 0) {
        Application->Fire(OnChoose, row);
    }
}
