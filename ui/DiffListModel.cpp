/*
 * Serves a shared, immutable vector of hunks to a Qt view as a table, making the text of a cell
 * only when the view asks for it. SetHunks and Clear swap the vector and both byte readers
 * together inside a model reset, and data draws on all three. A swap puts a new vector in place
 * and leaves the old one as it was, so a holder of a pointer from SharedHunks keeps the rows it
 * began with.
 */
#include "DiffListModel.h"

#include "Controls.h"
#include "DiffListText.h"
#include "Exception.h"

#include <climits>

// Starts with an empty list and not a null pointer, since rowCount and Hunks dereference FHunks
// without a check.
TDiffListModel::TDiffListModel(QObject* parent)
    : QAbstractTableModel(parent), FHunks(std::make_shared<const std::vector<THunk>>())
{}

TDiffListModel::~TDiffListModel() = default;

void TDiffListModel::SetHunks(std::vector<THunk> hunks, std::unique_ptr<TByteSource> left,
                              std::unique_ptr<TByteSource> right)
{
    beginResetModel();
    FHunks = std::make_shared<const std::vector<THunk>>(std::move(hunks));
    FLeft = std::move(left);
    FRight = std::move(right);
    endResetModel();
}

void TDiffListModel::Clear()
{
    beginResetModel();
    FHunks = std::make_shared<const std::vector<THunk>>();
    FLeft.reset();
    FRight.reset();
    endResetModel();
}

int TDiffListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    // A view counts rows in an int; a list longer than that shows its first rows (its
    // exports hold them all).
    return static_cast<int>(std::min<std::size_t>(FHunks->size(), INT_MAX));
}

int TDiffListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kDiffListColumns;
}

QVariant TDiffListModel::data(const QModelIndex& index, int role) const
{
    // Past this test both readers can be dereferenced; a list set with a null reader still counts
    // its rows but shows them blank.
    if (!index.isValid() || index.row() >= rowCount() || !FLeft || !FRight) {
        return {};
    }
    const auto column = static_cast<TDiffListColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        try {
            return DiffListField((*FHunks)[static_cast<std::size_t>(index.row())], index.column(),
                                 *FLeft, *FRight);
        } catch (const Exception&) {
            // Views call data while painting, and Qt does not support exceptions passing through
            // its event loop, so a failure ends here.
            return QStringLiteral("??");
        }
    case Qt::TextAlignmentRole:
        if (column == TDiffListColumn::LeftLength || column == TDiffListColumn::RightLength) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::FontRole:
        // Addresses and bytes line up in columns as in the panes.
        if (column != TDiffListColumn::Kind) {
            return FixedFont();
        }
        return {};
    default:
        return {};
    }
}

QVariant TDiffListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return DiffListTitle(section);
}
