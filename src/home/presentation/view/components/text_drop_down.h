#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

// A drop-down field of texts, the shared part of the form drop-downs: an optional label above it
// (deep purple, size 12), the options in order, the value shown, and onChosen with the text of
// each option the learner chooses. A value that is not among the options is shown all the same,
// as an extra entry, so that a stored value is never lost from view.
class TextDropDown : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb labelColor = 0xFF673AB7;

    TextDropDown(const QString& label, const QStringList& options, const QString& value,
        std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);

    QString value() const;
    QStringList options() const;
    QComboBox& comboBox() const { return *combo_; }
    // Chooses an option as the learner would.
    void choose(const QString& option);

private:
    QComboBox* combo_;
    std::function<void(const QString&)> onChosen_;
};
