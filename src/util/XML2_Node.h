#pragma once

#include <cstdint>
#include <string>

namespace util::xml {

class XML2_Element;

// Base of every node of an XML tree: a kind, a name fixed at construction and the
// element that holds the node (none for a root or a node not yet added).
class XML2_Node {
public:
    static constexpr std::int32_t kPlain = -1;
    static constexpr std::int32_t kElement = 1;
    static constexpr std::int32_t kAttribute = 2;

    explicit XML2_Node(std::string name);
    virtual ~XML2_Node();
    XML2_Node(const XML2_Node&) = delete;
    XML2_Node& operator=(const XML2_Node&) = delete;

    std::int32_t getKind() const { return m_kind; }
    const std::string& getName() const { return m_name; }
    // The element that owns this node; nullptr for a root. Not owned.
    XML2_Element* getParent() const { return m_parent; }

protected:
    XML2_Node(std::int32_t kind, std::string name);
    void setParent(XML2_Element* parent) { m_parent = parent; }

private:
    std::int32_t m_kind;
    std::string m_name;
    XML2_Element* m_parent = nullptr;
};

}
