#pragma once

#include <QLineEdit>
#include <QSet>

// The editable text of the zoom box: shows the preview's zoom as a percentage, lets through only
// numbers and editing keys, and turns an entered percentage into a zoom request.
class ZoomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ZoomLineEdit(QWidget* parent = nullptr);

signals:
    void NewZoomLevel(double zoom);

public slots:
    // Parses the text ("50", "50%", "50 %") into a zoom from 0.01 to 32; an unparsable text asks
    // for the current zoom again. An unchanged text sends nothing.
    void textModified();
    // Shows a zoom: "66.67 %" below 1, "1250 %" from 1 on.
    void newZoomValue(double newZoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double currentZoom = 1.0;
    QSet<quint16> allowedKeys;
    QString lastText;
};
