// libFuzzer target for the content server's picture list: parse, gather the
// offered pictures as an update does (JPG elements below the root's ENTRY
// children), order them newest first, cut them to a limit taken from the input,
// and name each picture that stays. The cut keeps the list's order and obeys its
// limit; every local name is empty or a safe name directly in the image folder.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "database/DatabaseLimit.h"
#include "database/OfferedListLimit.h"
#include "database/PictureAge.h"
#include "online/OfferedList.h"
#include "online/PictureNames.h"
#include "util/XML2_Element.h"
#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"

namespace {

using util::xml::XML2_Element;

// Builds the limit from the input, a value up to 2^40 and one of four kinds, where 0 gives no
// limit.
database::DatabaseLimit LimitFrom(FuzzedDataProvider& input)
{
    const long long value = input.ConsumeIntegralInRange<long long>(0, 1LL << 40);
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
        return database::DatabaseLimit::Age(value);
    case 2:
        return {database::DatabaseLimit::Kind::Size, value};
    case 3:
        return database::DatabaseLimit::Count(value);
    default:
        return database::DatabaseLimit::None();
    }
}

// True when part's elements appear in whole in the same order, each matched after the previous
// one. For example, {b, d} in {a, b, c, d} is true, but {d, b} is false.
bool IsSubsequence(const std::vector<const XML2_Element*>& part, const std::vector<const XML2_Element*>& whole)
{
    auto next = whole.begin();
    for (const XML2_Element* element : part) {
        next = std::find(next, whole.end(), element);
        if (next == whole.end())
            return false;
        ++next;
    }
    return true;
}

bool CutObeysLimit(const database::DatabaseLimit& limit, long long localNow,
                   const std::vector<const XML2_Element*>& kept, const std::vector<const XML2_Element*>& sorted)
{
    // Whatever the limit, the cut may only drop elements, never reorder them.
    if (!IsSubsequence(kept, sorted))
        return false;
    const bool prefix = std::equal(kept.begin(), kept.end(), sorted.begin());
    using Kind = database::DatabaseLimit::Kind;
    switch (limit.kind) {
    case Kind::None:
        return kept == sorted;
    case Kind::Count:
        // Keeps the newest min(size, value). Five offered with a value of 3 keeps the first three,
        // and a value of 0 keeps none.
        return prefix && kept.size() == std::min<std::size_t>(sorted.size(), static_cast<std::size_t>(limit.value));
    case Kind::Size:
        // Only a newest-first prefix is required here, and its length is not checked.
        return prefix;
    case Kind::Age:
        // The ten oldest always stay; of the others, exactly the older ones go.
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const bool stayed = std::find(kept.begin(), kept.end(), sorted[i]) != kept.end();
            // With 12 offered, only indexes 0 and 1 can go, each exactly when IsOlder holds for
            // it.
            const bool goes = i + 10 < sorted.size() && database::IsOlder(*sorted[i], limit.value, localNow);
            if (stayed == goes)
                return false;
        }
        return true;
    }
    return false;
}

bool EndsWithPictureExtension(std::string name)
{
    // Compares in lower case, and a bare extension such as .jpg does not count as a name.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string extension : {".jpg", ".jpeg", ".bmp"}) {
        if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    }
    return false;
}

bool IsSafeLocalName(const std::string& name)
{
    if (name.empty())
        return true;
    const bool plainBytes = std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
    // Empty names pass. Otherwise a name may hold only letters, digits, '-', '_' and '.', be at
    // most 200 bytes long, not start with '.' or '_', hold no '..', and end in a picture
    // extension, so it has no slash and no folder part.
    return plainBytes && name.size() <= 200 && name.front() != '.' && name.front() != '_' &&
           name.find("..") == std::string::npos && EndsWithPictureExtension(name);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const database::DatabaseLimit limit = LimitFrom(input);
    // Input is consumed in order: the limit's value and kind, then the local time, then the rest
    // as the list text.
    const long long localNow = input.ConsumeIntegralInRange<long long>(0, 4102444800LL);
    const std::string list = input.ConsumeRemainingBytesAsString();

    std::unique_ptr<XML2_Element> root;
    try {
        root = util::xml::XML2_Reader().parse(list.data(), list.size());
    } catch (const util::xml::XML2_Exception&) {
        return 0;
    }
    std::vector<const XML2_Element*> sorted = online::OfferedElements(*root);
    // stable_sort keeps list order among equal times, so the cut is checked against one fixed
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const XML2_Element* a, const XML2_Element* b) {
        return online::PublicationTime(*a) > online::PublicationTime(*b);
    });
    std::vector<const XML2_Element*> kept = sorted;
    database::LimitOfferedList(limit, localNow, kept);
    if (!CutObeysLimit(limit, localNow, kept, sorted))
        std::abort();

    for (const XML2_Element* element : kept) {
        const XML2_Element* parent = element->getParent();
        // The folder comes from the parent's dir attribute and is empty when there is no parent or
        // no attribute.
        const std::string dir = parent ? parent->findAttribute("dir").value_or("") : "";
        const std::string address =
            online::PictureAddress("http://pictures.example/", dir, element->findAttribute("n").value_or(""));
        if (!IsSafeLocalName(online::LocalPictureName(address)))
            std::abort();
    }
    return 0;
}
