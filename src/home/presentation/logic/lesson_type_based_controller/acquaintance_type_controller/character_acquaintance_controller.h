#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"
#include "home/presentation/view_state/lesson_type_based_viewstate/character_acquaintance_view_state.h"

// The character acquaintance: each sub-task shows the expected key as large pictures (the key and
// the hand that presses it, a special-key symbol, or the space bar) and accepts exactly that key;
// the wildcard "Any(list_of_home_row_key)" accepts any home-row key, and wrong keys there never
// count toward the human-help notice. A right key is heard before the right dialog.
class CharacterAcquaintanceController final : public AcquaintanceController,
                                              private KeyJudge,
                                              private LessonPresentation {
    Q_OBJECT
public:
    static inline const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");
    static inline const QString specialKeyFontFamily = QStringLiteral("SpecialKey");
    static inline const QString handGestureFontFamily = QStringLiteral("all");

    // What the picture column shows for an expected input.
    struct Pictures {
        std::optional<QString> keySymbolText;
        QString fontFamily;
        bool showSpaceImage = false;
    };

    CharacterAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();

    const CharacterAcquaintanceViewState& viewState() const { return viewState_; }
    // The key and hand pictures are drawn in their English variants in the English courses.
    bool usesEnglishPictureFonts() const;

    // Publishes the current sub-task again with the pictures of its expected key.
    void addFontImageToScreen();
    // The expected input (trimmed) in the course's character table gives the key: drawn by its
    // symbol code in "SpecialKey" when it has one, else by its key name with the hand gesture; the
    // Space key of the course is the space-bar picture. The lower-case key names are not read.
    static Pictures picturesFor(const std::optional<QString>& expectedInput, const QString& courseLanguage);

private:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onViewStatePublishing(const LessonViewState& state) override;
    void onSubTaskShown() override { addFontImageToScreen(); }

    CharacterAcquaintanceViewState viewState_;
    // The pictures for the next publication only.
    std::optional<Pictures> pendingPictures_;
};
