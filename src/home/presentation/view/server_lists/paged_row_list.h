#pragma once

#include <QListWidget>

#include <functional>

// The rows of a list the server hands out a page at a time: one row per item and, while more
// pages exist, a trailing loading row that asks for the next page as soon as it is in view or the
// learner moves onto it. Enter, Return, Space or a click on an item row activates it.
class PagedRowList final : public QListWidget {
    Q_OBJECT
public:
    PagedRowList(std::function<void()> loadNextPage, QWidget* parent = nullptr);

    // Builds the rows anew: makeRow fills the row of each item; the current row stays where it was.
    void fill(int itemCount, const std::function<void(QListWidgetItem& row, int index)>& makeRow, bool withLoadingRow);
    bool isLoadingRow(int row) const;

signals:
    void rowActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void askForTheNextPageIfTheLoadingRowIsInView();

    std::function<void()> loadNextPage_;
};
