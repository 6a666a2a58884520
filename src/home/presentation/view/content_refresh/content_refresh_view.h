#pragma once

#include "home/presentation/logic/content_refresh/content_refresh_controller.h"

#include <QPointer>
#include <QWidget>

class AnnouncedField;
class DownloadingDialog;
class QPushButton;
class QVBoxLayout;

// The lesson list's area while its content is loaded: one view per phase of the content refresh
// (a progress box, a spinner, a text) and the failure views: "Retry" after a failed refresh, "Try
// Again" after an archive that could not be read, "Close Korumbela" once the database file was
// found damaged (a restart sets it aside). On a failure view Enter presses its button and Escape
// goes back to the lesson list. Empty while nothing runs and once the lessons are ready;
// whoever places it shows and hides it, and takes the keys from it before it hides.
class ContentRefreshView final : public QWidget {
    Q_OBJECT
public:
    explicit ContentRefreshView(ContentRefreshController& controller, QWidget* parent = nullptr);
    explicit ContentRefreshView(QWidget* parent = nullptr);

    // True while the view has something to show in place of the lesson list.
    static bool showsSomething(const FetchDataFromServerState& state);

    // Draws a state (what the controller's signals do).
    void render(const FetchDataFromServerState& state, const ContentRefreshFractions& fractions, bool newPhase);

    // The texts shown now, top to bottom (the progress box's message included).
    QStringList shownTexts() const;
    QPushButton* tryAgainButton() const { return tryAgain_; }

    QPushButton* retryButton() const { return retry_; }

    // The view's first control takes the focus (the view itself when it has none).
    void takeFocus();

signals:
    // "Try Again" (or Enter) after an archive error.
    void tryAgainRequested();
    // "Retry" (or Enter) after a failed refresh.
    void retryRequested();
    // "Close Korumbela" (or Enter) after the database file was found damaged.
    void closeRequested();
    // Escape on a failure view: back to the lesson list.
    void backRequested();
    // The learner moved the focus (Tab, Shift+Tab) onto one of the view's controls; its text.
    void controlFocused(const QString& text);
    // The window came back to one of the view's controls (a dialog over it closed).
    void keysCameBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Removes what the last phase showed, but the widget kept.
    void clearContent(QWidget* kept = nullptr);
    // The failure, the advice and the keys that lead on, and the button that Enter presses.
    void addFailureView(const QString& text, const QString& advice, const QString& keys, const QString& buttonText,
        const char* buttonName, void (ContentRefreshView::*pressed)());
    void addButton(QPushButton* button);
    void watchFocus(QWidget* widget);
    void addText(const QString& text, int maxLines = 1);
    // A box whose bar only moves, or one that shows the share done of the fractions' member.
    void addProgressBox(const QString& message, const ContentRefreshFractions* fractions = nullptr,
        double ContentRefreshFractions::*shown = nullptr);
    void addSpinner();
    // The note over the media's phases, kept from one to the next.
    void addMediaNote();

    QVBoxLayout* layout_;
    QList<QPointer<QWidget>> content_;
    QPointer<QWidget> focusFirst_;
    QPointer<QWidget> mediaNote_;
    // The box of a phase with a share done, and which fraction it shows.
    QPointer<DownloadingDialog> progressBox_;
    double ContentRefreshFractions::*shownFraction_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QPushButton* retry_ = nullptr;
    // The failure view waits for Enter (its button's signal) or Escape.
    void (ContentRefreshView::*onEnter_)() = nullptr;
};
