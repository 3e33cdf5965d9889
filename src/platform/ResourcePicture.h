#pragma once

#include <QIcon>
#include <QImage>

namespace platform {

// The picture compiled in under resource number `id` (PNG or JPEG), decoded by Qt
// for the user interface. A null image when there is no such resource or it does
// not decode. Window thread or any thread: it only reads the program's bytes.
QImage LoadResourcePicture(int id);

// The icon of resource number `id` (the program icon 128 and the configuration
// dialog's button icons 312 to 317); Qt scales it to the size a widget asks for.
// An empty icon (isNull) when the resource is missing or does not decode.
QIcon LoadResourceIcon(int id);

}
