/*
 * Draws a character lesson in two columns: text on the left, pictures of the key on the right.
 * Each drawBody() call rebuilds both columns from the controller's view state and refills
 * pictures_ alongside them, so the list mirrors the picture column. The optional key symbol and
 * font family steer the result: without both of them the right column stays empty.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_acquaintance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr int pictureFontSize = 160;
constexpr int expectedInputFontSize = 20;

// Sets the family on a copy of the label's font, so the size and weight chosen by text() survive.
// Returning the same label lets the call nest inside addWidget().
QLabel* inFamily(QLabel* label, const QString& family)
{
    QFont font = label->font();
    font.setFamily(family);
    label->setFont(font);
    return label;
}

} // namespace

CharacterAcquaintance::CharacterAcquaintance(const UseCases& useCases, QWidget* parent)
    : LessonScreen(QStringLiteral("CharacterAcquaintance"), std::make_unique<CharacterAcquaintanceController>(useCases), parent)
{
    // This draws at once through the virtual drawBody(), so it belongs in this constructor, after
    // the base and pictures_ exist.
    attachRunner();
}

void CharacterAcquaintance::drawBody(QVBoxLayout& body)
{
    const CharacterAcquaintanceViewState& state = controller().viewState();
    pictures_.clear();
    const auto [left, right] = addColumns(body);

    if (state.task)
        left->addWidget(text(state.task->instruction));
    if (state.subTask) {
        left->addWidget(text(state.subTask->instruction));
        // The expected key waits for a font family. For the any-home-row marker the label is still
        // added, but blank.
        if (state.fontFamily)
            left->addWidget(inFamily(text(shownExpectedInput(state.subTask->expectedInput), expectedInputFontSize, 700),
                *state.fontFamily));
    }
    left->addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        left->addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        left->addWidget(text(state.subLessonInfoSuccessText));
    left->addStretch();

    if (state.keySymbolText && state.fontFamily) {
        const QString symbol = *state.keySymbolText;
        // This test comes before the space image, so the hand gesture family wins even when
        // showSpaceImage is set. Outer blanks and letter case in the family name don't matter.
        if (state.fontFamily->trimmed().compare(CharacterAcquaintanceController::handGestureFontFamily, Qt::CaseInsensitive)
            == 0) {
            const bool english = controller().usesEnglishPictureFonts();
            const QString key = english ? QStringLiteral("Clipart_English") : QStringLiteral("Clipart");
            const QString hand = english ? QStringLiteral("Handgesture_English") : QStringLiteral("Handgesture");
            right->addWidget(inFamily(text(symbol, pictureFontSize), key));
            right->addSpacing(50);
            right->addWidget(inFamily(text(symbol, pictureFontSize), hand));
            // For symbol "a" without the English fonts this records "Clipart: a", then
            // "Handgesture: a", in drawing order.
            pictures_ << key + QStringLiteral(": ") + symbol << hand + QStringLiteral(": ") + symbol;
        } else if (state.showSpaceImage) {
            auto* picture = new QLabel;
            // The ":/" prefix makes this a Qt resource path; pictures_ records the path without
            // it.
            picture->setPixmap(QPixmap(QStringLiteral(":/") + spaceImagePath));
            picture->setAlignment(Qt::AlignCenter);
            right->addWidget(picture);
            pictures_ << spaceImagePath;
        } else {
            right->addWidget(inFamily(text(symbol, pictureFontSize), *state.fontFamily));
            pictures_ << *state.fontFamily + QStringLiteral(": ") + symbol;
        }
    }
    right->addStretch();
}
