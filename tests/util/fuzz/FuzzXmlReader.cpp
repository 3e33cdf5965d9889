// libFuzzer target for the XML reader and writer. Any input either fails with
// XML2_Exception or gives a tree whose written form reads back to the same tree:
// writing it again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"
#include "util/XML2_Writer.h"

namespace {

std::string Written(const util::xml::XML2_Element& root)
{
    std::ostringstream out;
    util::xml::XML2_Writer(&out).writeDocument(root);
    return out.str();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<util::xml::XML2_Element> root;
    try {
        root = util::xml::XML2_Reader().parse(reinterpret_cast<const char*>(data), size);
    } catch (const util::xml::XML2_Exception&) {
        return 0;
    }
    const std::string first = Written(*root);
    const std::string second = Written(*util::xml::XML2_Reader().parse(first.data(), first.size()));
    if (first != second)
        std::abort();
    return 0;
}
