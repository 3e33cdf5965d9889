/*
 * Turns the bytes of a compiled-in resource into a Qt image, and turns that image into an icon.
 */
#include "platform/ResourcePicture.h"

#include <span>

#include <QPixmap>

#include "util/ResourceTable.h"

namespace platform {

QImage LoadResourcePicture(int id)
{
    const std::span<const unsigned char> bytes = util::FindResource(id);
    QImage image;
    // A missing resource skips decoding, so the default-constructed image stays null.
    if (!bytes.empty())
        image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

QIcon LoadResourceIcon(int id)
{
    const QImage image = LoadResourcePicture(id);
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image));
}

}
