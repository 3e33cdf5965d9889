#pragma once

#include <string>

#include "util/XML2_Node.h"

namespace util::xml {

// A name and a string value, owned by the element that holds it. The value is kept
// byte for byte as given: the reader has already turned what the parser delivered
// into single-byte ISO-8859-1 text, and a value the program sets (a file path with
// UTF-8 bytes, say) must come back unchanged.
class XML2_Attribute : public XML2_Node {
public:
    XML2_Attribute(std::string name, std::string value);
    ~XML2_Attribute() override;

    const std::string& getValue() const { return m_value; }

private:
    friend class XML2_Element;

    std::string m_value;
};

}
