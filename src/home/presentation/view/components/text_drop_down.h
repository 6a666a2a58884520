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
// as an extra entry, so that a stored value is never lost from view. A screen reader says its name
// (the label, or the spoken name of one without a label) and then its value as the focus reaches
// it. Every choice the learner makes is heard once: from the open list, a screen reader reads it
// (the program says it while none runs); on the closed drop-down, the program says it.
class TextDropDown : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb labelColor = 0xFF673AB7;

    TextDropDown(const QString& label, const QStringList& options, const QString& value,
        std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);
    ~TextDropDown() override;

    QString value() const;
    QStringList options() const;
    QComboBox& comboBox() const;
    QLabel& label() const { return *caption_; }
    // Chooses an option as the learner would.
    void choose(const QString& option);
    // Shows a value that was stored (not chosen): nothing is said and onChosen does not hear it.
    void setValue(const QString& value);

    // The name a screen reader says of a drop-down that shows no label.
    void setSpokenName(const QString& name);
    // The label beside the drop-down instead of above it, that many times as wide.
    void placeLabelBeside(int labelStretch);

    // For the numbered lists (days, months) after their placeholder: typing a number, with or
    // without its leading zero, chooses the option in that place. Digits typed in quick succession
    // make one number while it still names an option.
    void choosesByTypedNumber();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseIndex(int index);
    void sayChoice(const QString& choice);

    class Options;
    Options* combo_;
    QLabel* caption_;
    std::function<void(const QString&)> onChosen_;
    int optionCount_; // without a shown value that is not among them
    bool byTypedNumber_ = false;
    QString typedDigits_;
    quint64 lastDigitAt_ = 0;
    std::unique_ptr<SpeechEngine> speech_;
};
