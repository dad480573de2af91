#pragma once
// The XML lists' tests read back what they wrote only after a trip through text, as a file on
// disk would carry it.

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace xmltest {

/// The document saved as text and parsed again; text that does not parse fails the test.
inline std::unique_ptr<pugi::xml_document> throughText(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out);
    auto back = std::make_unique<pugi::xml_document>();
    EXPECT_TRUE(back->load_string(out.str().c_str())) << out.str();
    return back;
}

} // namespace xmltest
