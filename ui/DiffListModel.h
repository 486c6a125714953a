// TDiffListModel: the rows of the list of differences for a list view: one row per hunk,
// the columns of DiffListText.h. Only the rows a view asks for are made, so a list of
// millions of hunks costs its hunks (40 bytes each) and nothing per row besides.
//
// The first bytes of each side are read when a row is shown, through readers of the
// window's thread (a few bytes each, by position); a failed read shows as "??".
#pragma once

#include "AlignHunk.h"
#include "ByteSource.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class TDiffListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDiffListModel(QObject* parent = nullptr);
    ~TDiffListModel() override;

    // The list of a pair of files, and readers of their bytes.
    void SetHunks(std::vector<THunk> hunks, std::unique_ptr<TByteSource> left,
                  std::unique_ptr<TByteSource> right);
    // No rows, nothing kept to read.
    void Clear();
    const std::vector<THunk>& Hunks() const { return *FHunks; }
    // The rows, for a work on another thread that may outlive the model.
    std::shared_ptr<const std::vector<THunk>> SharedHunks() const { return FHunks; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const std::vector<THunk>> FHunks; // never null
    std::unique_ptr<TByteSource> FLeft;
    std::unique_ptr<TByteSource> FRight;
};
