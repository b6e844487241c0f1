/*
 * Loads a picture into the shared PhotoLens and shows it only on success.
 */
#include "picture_viewer.h"

#include <photo_lens/photo_lens.h>

void openPictureViewer(const QString &path)
{
    PhotoLens *viewer = PhotoLens::GetInstance();
    if (viewer->setPhotoLensUrl(path))
        viewer->photoLens();
}
