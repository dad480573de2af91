// Fuzz target of the XML list readers: the variant, accessory and additional-file lists read from
// an XML text (as a saved project or exchange file holds them).
//
// Input: one selector byte (which list), then the XML text.
//
// Properties checked besides "no crash, no undefined behaviour, no leak, no timeout":
// - a list never gets more entries than the document has elements (the stated "Count" is not
//   trusted);
// - what was read, written and read again is written the same way (the reader and the writer
//   agree on every field).
#include "FuzzSupport.h"

#include "base/WKXmlJson.h"
#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListsXml.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace {

std::string text(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

std::size_t elementCount(pugi::xml_node node)
{
    std::size_t n = 0;
    for (const pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element)
            n += 1 + elementCount(c);
    return n;
}

/// Reads a list of kind L from root, writes it, reads that and writes again: both writings agree.
template <class L, class Make>
void roundTrip(pugi::xml_node root, std::size_t elements, Make make)
{
    auto first = make();
    first->LoadFromXML(root);
    FS_FUZZ_CHECK(std::size_t(first->Count()) <= elements, "%d entries from %zu elements", first->Count(), elements);
    pugi::xml_document once;
    first->AddToXML(once.append_child("R"));
    auto second = make();
    second->LoadFromXML(once.child("R"));
    FS_FUZZ_CHECK(second->Count() == first->Count(), "%d entries written, %d read back", first->Count(), second->Count());
    pugi::xml_document twice;
    second->AddToXML(twice.append_child("R"));
    const std::string a = text(once);
    const std::string b = text(twice);
    FS_FUZZ_CHECK(a == b, "written again differently:\n%s\n%s", a.c_str(), b.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t selector = in.byte();
    const QByteArray xml = in.rest();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), std::size_t(xml.size())))
        return 0;
    const pugi::xml_node root = doc.first_child();
    const std::size_t elements = elementCount(root);
    switch (selector % 3) {
    case 0:
        roundTrip<TVarianten>(root, elements, [] { return std::make_unique<TVarianten>(nullptr); });
        break;
    case 1:
        roundTrip<TAccessoryList>(root, elements, [] { return std::make_unique<TAccessoryList>(nullptr); });
        break;
    default:
        roundTrip<TAddFileList>(root, elements, [] { return std::make_unique<TAddFileList>(); });
        break;
    }
    return 0;
}
