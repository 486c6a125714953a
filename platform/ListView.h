// TListView: a list of rows in columns over a model of any length, for lists that may
// hold millions of rows: nothing is made per row, every row has the height of one line
// of text, and only the rows on screen are asked for.
//
// One row at a time is selected, as a whole. OnChoose(row) runs, guarded, when the user
// chooses a row: Enter or a double click on it, or moving the selection to it with the
// keys or a click. Setting the current row from the program chooses nothing.
//
// The model is not owned: it must outlive the view or be replaced first.
#pragma once

#include <QTableView>
#include <functional>

class TListView : public QTableView
{
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    void SetModel(QAbstractItemModel* model);
    // The current row, or -1.
    int CurrentRow() const;
    // Makes a row current and visible without choosing it (Enter then chooses it).
    void SetCurrentRow(int row);

    std::function<void(int row)> OnChoose;

private:
    void Choose(int row);

    bool FQuiet = false; // the program, not the user, moves the current row
};
