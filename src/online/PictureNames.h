#pragma once

#include <cstddef>
#include <string>

namespace online {

// The longest picture address that is named or requested: the fetcher's limit.
constexpr std::size_t kMaxPictureAddressLength = 2048;

// The download address of an offered picture: the picture server's base address
// (ending in "/"), the folder `dir` and the file name `n`, joined by one "/"
// (none when `dir` is empty).
std::string PictureAddress(const std::string& base, const std::string& dir, const std::string& name);

// The name a downloaded picture gets in the image folder: the part of the address
// after its last "/" is the file name; with every "/" + file name taken out of the
// address, the part after the last "/" of what is left is the folder name; the
// local name is folder name, "_", file name (".../2004/abc.jpg" gives
// "2004_abc.jpg").
//
// That name is then made safe: every byte other than ASCII letters, digits, "-",
// "_" and "." becomes "_", runs of dots become one dot, leading dots and
// underscores go, and it is cut to 200 bytes keeping its extension. So it never
// holds a folder separator or "..", never starts with a dot and always names a
// file directly in the image folder. It must end in ".jpg", ".jpeg" or ".bmp"
// (any case), so it can never be the catalogue or another file of the program.
// When making it safe changed anything, the name carries the address's short
// hash before its extension (HashedPictureName), since different addresses can
// come out alike ("d/Grüße.jpg" and "d/Größe.jpg").
// "" when nothing usable remains or the address is longer than
// kMaxPictureAddressLength: such a picture is skipped. Linear in the address.
std::string LocalPictureName(const std::string& address);

// The safe name with "-" and eight hex digits of a hash of the whole address
// before its extension ("d_red-0f3a92c1.jpg"), cut so it stays within 200 bytes:
// the name a picture gets when its plain name is taken. "" where LocalPictureName
// gives "".
std::string HashedPictureName(const std::string& address);

}
