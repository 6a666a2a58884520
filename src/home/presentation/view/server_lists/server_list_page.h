#pragma once

#include "core/util/screen_voices.h"

#include <QWidget>

class AnnouncedField;
class QStackedWidget;
class QVBoxLayout;

// The frame of a screen that shows a list the server keeps: a title line and a Back button,
// then the full-screen progress during the screen's first fetch, a line that says what went
// wrong or that the list is empty, or the content. Escape goes back too. A screen reader hears the
// title with each line that takes the focus ("Loading", what went wrong, the empty list), and as
// the name of the rows; the screen itself is no place it names.
class ServerListPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("Something went wrong,please try again");
    static inline const QString loadingText = QStringLiteral("Loading");

    ServerListPage(const QString& title, const QString& emptyText, ScreenPart part, QWidget* parent = nullptr);

    // The body for this state. A later fetch leaves what is shown as it is: the rows stay. With rows,
    // the control given takes the focus and says the title after its own words: the loading line
    // that said it loses the focus before a screen reader reads it when the answer comes at once.
    void showState(bool isLoading, bool isSuccess, bool hasItems, QWidget* focusedWithTitle = nullptr);
    QWidget* content() const { return content_; }
    // The screen's title: also the name a screen reader gives the list or table that holds its rows,
    // which may be the first thing the learner hears of the screen.
    const QString& title() const { return title_; }
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    // The focus on the title line, which a screen reader reads as the screen's name.
    void focusTitle();
    // A control shown under the empty-list line, and only there.
    void setEmptyListAction(QWidget* action);
    // What the message line says now (failure or empty list), or empty while another page shows.
    QString shownMessage() const;
    bool isShowingProgress() const;

private:
    void showMessage(const QString& text, bool withEmptyListAction);

    QString title_;
    QString emptyText_;
    bool loaderShown_ = false;
    QStackedWidget* pages_ = nullptr;
    QWidget* progress_ = nullptr;
    AnnouncedField* heading_ = nullptr;
    QWidget* messagePage_ = nullptr;
    AnnouncedField* message_ = nullptr;
    QWidget* emptyListAction_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
};
