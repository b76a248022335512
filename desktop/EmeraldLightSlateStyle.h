#pragma once
// Emerald Light Slate: emerald accents on light slate, drawn over Fusion. The
// colours live in the palette; this class draws what a palette cannot say
// (rounded frames, hover and focus borders, the tab strip, the step buttons).
// It sets no font: the window sets its own.
#include <QPixmap>
#include <QProxyStyle>

class EmeraldLightSlateStyle : public QProxyStyle {
    Q_OBJECT
public:
    EmeraldLightSlateStyle();

    // The pictures the style draws, as resource paths.
    static QStringList pictures();

    QPalette standardPalette() const override;
    void polish(QPalette &palette) override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr, QStyleHintReturn *ret = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

private:
    // Loaded on first use: no picture is decoded before something shows it.
    const QPixmap &picture(int index, const QWidget *widget) const;
    mutable QPixmap pictures_[6];
    mutable qreal picturesRatio_ = 0;
};
