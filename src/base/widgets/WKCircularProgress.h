#pragma once
// A round progress display: a ring filled clockwise from the top by the position (0 to 100) and
// the position as a whole percent number in the middle.

#include <QColor>
#include <QWidget>

class TWKCircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit TWKCircularProgress(QWidget* parent = nullptr);

    /// Position in percent; values outside 0..100 are clamped.
    double Position() const { return position_; }
    void SetPosition(double percent);
    /// The digits shown: the position rounded to a whole number with "%".
    QString DigitsText() const;
    bool ShowDigits() const { return showDigits_; }
    void SetShowDigits(bool on);
    void SetDigitsPointSize(int points);
    /// Fill colour of the ring and the colour its far end fades to.
    void SetColors(const QColor& fill, const QColor& gradient);
    QColor FillColor() const { return fill_; }
    /// Colour of the disc inside the ring, under the digits (default: none, the ground shows).
    void SetInnerColor(const QColor& inner);
    QColor InnerColor() const { return inner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double position_ = 0;
    bool showDigits_ = true;
    QColor fill_ = QColor(0x00, 0x78, 0xd7);
    QColor gradient_ = QColor(0x00, 0x78, 0xd7);
    QColor track_ = QColor(0xe6, 0xe6, 0xe6);
    QColor inner_; // invalid: no disc
};
