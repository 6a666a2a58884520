#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"
#include "home/presentation/view_state/lesson_type_based_viewstate/character_without_kana_matra_practice_view_state.h"

// Character practice for characters written without vowel signs: the expected key is drawn in a
// font family chosen per sub-task, a wrong key never leads to position guidance, and an
// unplayable feedback file keeps the dialog up until its message has been spoken.
class CharacterWithoutKanaMatraPracticeController final : public LessonRunner, private LessonPresentation {
    Q_OBJECT
public:
    static inline const QString specialKeyFontFamily = QStringLiteral("SpecialKey");
    static inline const QString plainFontFamily = QStringLiteral("all");

    CharacterWithoutKanaMatraPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();

    const CharacterWithoutKanaMatraPracticeViewState& viewState() const { return viewState_; }

    // Publishes the current sub-task again with the font family of its expected key.
    void addFontImageToScreen();
    // The family for an expected input: "SpecialKey" for the keys drawn as symbols, else "all".
    static QString fontFamilyFor(const QString& expectedInput, const QString& courseLanguage);

private:
    void onViewStatePublishing(const LessonViewState& state) override;
    void onSubTaskShown() override { addFontImageToScreen(); }

    CharacterWithoutKanaMatraPracticeViewState viewState_;
    // The family for the next publication only; every other publication carries none.
    std::optional<QString> pendingFontFamily_;
};
