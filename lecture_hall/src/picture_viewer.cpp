#include "picture_viewer.h"

#ifdef LECTURE_HALL_HAS_PHOTO_LENS
#include <photo_lens/photo_lens.h>

void openPictureViewer(const QString &path)
{
    PhotoLens *viewer = PhotoLens::GetInstance();
    if (viewer->setPhotoLensUrl(path))
        viewer->photoLens();
}
#else
#include <QDebug>

// Built before the image viewer library exists: nothing to open it in.
void openPictureViewer(const QString &path)
{
    qWarning() << "no image viewer in this build; not opening" << path;
}
#endif
