#pragma once

#include "home/presentation/logic/content_refresh/content_refresh_controller.h"

#include <QPointer>
#include <QWidget>

class AnnouncedField;
class QPushButton;
class QVBoxLayout;

// The lesson list's area while its content is loaded: one view per phase of the content refresh
// (a progress box, a spinner, a text) and the failure views, with "Try Again" after an archive
// that could not be read. Hidden while nothing runs and once the lessons are ready.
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

signals:
    // "Try Again" after an archive error.
    void tryAgainRequested();

private:
    void clearContent();
    void addText(const QString& text, int maxLines = 1);
    void addProgressBox(const QString& message, std::optional<double> progress);
    void addSpinner();

    QVBoxLayout* layout_;
    QList<QPointer<QWidget>> content_;
    QPointer<QWidget> focusFirst_;
    QPushButton* tryAgain_ = nullptr;
};
