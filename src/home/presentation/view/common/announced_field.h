#pragma once

#include <QColor>
#include <QFont>
#include <QTextEdit>

#include <optional>

// A text the learner must hear in a dialog or a form: a read-only, borderless field whose text and
// accessible name are that text, read by a screen reader as a label (its text once) when the field
// has the focus.
// It shows at most maxLines lines (wrapped) and takes part in the focus chain like any field.
class AnnouncedField : public QTextEdit {
    Q_OBJECT
public:
    explicit AnnouncedField(const QString& text, int maxLines = 1, QWidget* parent = nullptr);

    void setAnnouncedText(const QString& text);
    QString announcedText() const { return text_; }
    int maxLines() const { return maxLines_; }

    // Pixel size, weight and colour of the text; no colour keeps the theme's text colour.
    void setTextLook(int pixelSize, QFont::Weight weight = QFont::Normal, std::optional<QColor> color = std::nullopt);
    void setTextAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QString text_;
    int maxLines_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
};
