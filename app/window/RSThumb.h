#pragma once

#include "app/window/RSPicture.h"

#include <QWidget>

class QLabel;
class TAppliCfg;

// The thumbnail preview: a small tool window over the main window that shows the picture
// stored beside a file of the PC list, scaled into the box of the settings. It is created
// hidden with the main window and lives as long as it; the main window's mouse-move handler of
// the file list places it and asks it to show a file's picture. The thumbnail settings are
// read at every show.
class TFThumb : public QWidget
{
    Q_OBJECT

public:
    // Settings is read at every show; Owner is the main window, which the preview stays in
    // front of.
    TFThumb(const TAppliCfg &Settings, QWidget *Owner);

    // The picture control: the scaled picture at its top left corner, white where the control
    // is wider than the picture.
    QLabel *ImgThumb;

    // Shows the picture that belongs to Name in Folder (a path ending with "/"), or hides the
    // window when there is none. A picture that cannot be read hides the window too, quietly:
    // the mouse passes over it again and again.
    void ShowThumbnail(const QString &Folder, const QString &Name);

    // The decoded pictures kept between mouse moves.
    TThumbPictures &Pictures() { return m_pictures; }

private:
    const TAppliCfg &m_settings;
    TThumbPictures m_pictures;
};
