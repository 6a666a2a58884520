#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class SpeechEngine;
class QLabel;

// A drop-down field of texts, the shared part of the form drop-downs: an optional label above it
// (deep purple, size 12), the options in order, the value shown, and onChosen with the text of
// each option the learner chooses. A value that is not among the options is shown all the same,
// as an extra entry, so that a stored value is never lost from view. Every choice the learner makes
// is heard once: read by a screen reader, or said by the program while none runs.
class TextDropDown : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb labelColor = 0xFF673AB7;

    TextDropDown(const QString& label, const QStringList& options, const QString& value,
        std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);
    ~TextDropDown() override;

    QString value() const;
    QStringList options() const;
    QComboBox& comboBox() const { return *combo_; }
    // Chooses an option as the learner would.
    void choose(const QString& option);

    // For the numbered lists (days, months) after their placeholder: typing a number, with or
    // without its leading zero, chooses the option in that place. Digits typed in quick succession
    // make one number while it still names an option.
    void choosesByTypedNumber();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseIndex(int index);
    void sayChoice(const QString& choice);

    QComboBox* combo_;
    std::function<void(const QString&)> onChosen_;
    int optionCount_; // without a shown value that is not among them
    bool byTypedNumber_ = false;
    QString typedDigits_;
    quint64 lastDigitAt_ = 0;
    std::unique_ptr<SpeechEngine> speech_;
};
