/*
 * Implements the XML element tree. Attributes live in a map of owned nodes keyed by name, and
 * children in a vector of owned elements. Adding either sets the new node's parent to this
 * element, which getPath relies on when it walks upward. Lookups by name or index never copy
 * nodes. Removing a child or destroying an element frees the whole subtree through the iterative
 * destructor.
 */
#include "util/XML2_Element.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "util/XML2_Exception.h"

namespace util::xml {

XML2_Element::XML2_Element(std::string name) : XML2_Node(kElement, std::move(name))
{
}

XML2_Element::~XML2_Element()
{
    // Take the subtree apart level by level, so that no element is destroyed while
    // it still has children: the stack depth stays constant however deep the tree.
    std::vector<std::unique_ptr<XML2_Element>> pending = std::move(m_children);
    while (!pending.empty()) {
        // Each popped element hands its children to pending before it dies, so its own destructor
        // later finds no children and goes no deeper.
        std::unique_ptr<XML2_Element> element = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XML2_Element>& child : element->m_children)
            pending.push_back(std::move(child));
        // Clears the moved-from null pointers so that the element's destructor sees an empty list.
        element->m_children.clear();
    }
}

std::optional<std::string> XML2_Element::findAttribute(const std::string& name) const
{
    auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        return std::nullopt;
    return found->second->getValue();
}

const std::string& XML2_Element::getAttribute(const std::string& name) const
{
    auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        throw XML2_Exception("Attribute not found: [" + name + "]");
    return found->second->getValue();
}

void XML2_Element::setAttribute(const std::string& name, const std::string& value)
{
    auto attribute = std::make_unique<XML2_Attribute>(name, value);
    attribute->setParent(this);
    // Assigning into the map destroys any attribute already stored under name, and with it any
    // reference getAttribute gave out for that attribute.
    m_attributes[name] = std::move(attribute);
}

void XML2_Element::setAttribute(const std::string& name, const char* value)
{
    // A null pointer is stored as an empty value.
    setAttribute(name, std::string(value ? value : ""));
}

void XML2_Element::setAttribute(const std::string& name, int value)
{
    setAttribute(name, std::to_string(value));
}

void XML2_Element::setAttribute(const std::string& name, long value)
{
    setAttribute(name, std::to_string(value));
}

int XML2_Element::getAttributeCount() const
{
    return static_cast<int>(m_attributes.size());
}

const XML2_Attribute* XML2_Element::getAttributeAt(int i) const
{
    if (i < 0 || i >= getAttributeCount())
        return nullptr;
    // Map iterators only step one at a time, so reaching i costs i steps.
    return std::next(m_attributes.begin(), i)->second.get();
}

XML2_Element* XML2_Element::addChild(std::unique_ptr<XML2_Element> child)
{
    if (!child)
        throw std::invalid_argument("XML2_Element::addChild: no element given");
    // The unique_ptr keeps the child at one address when the vector grows, so the returned pointer
    // stays valid until the child is removed.
    child->setParent(this);
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

int XML2_Element::getChildCount() const
{
    return static_cast<int>(m_children.size());
}

XML2_Element* XML2_Element::getChild(int i)
{
    const int count = getChildCount();
    // e.g. with 3 children, getChild(3) throws while getChild(4) falls through to nullptr.
    if (i < 0 || i == count)
        throw std::invalid_argument("XML2_Element::getChild: index " + std::to_string(i) +
                                    " out of range (" + std::to_string(count) + " children)");
    if (i > count)
        return nullptr;
    return m_children[static_cast<std::size_t>(i)].get();
}

const XML2_Element* XML2_Element::getChild(int i) const
{
    // The non-const overload changes nothing, so casting away const here only reuses its checks.
    return const_cast<XML2_Element*>(this)->getChild(i);
}

void XML2_Element::removeChild(int i)
{
    if (i < 0 || i >= getChildCount())
        throw std::invalid_argument("XML2_Element::removeChild: index " + std::to_string(i) +
                                    " out of range (" + std::to_string(getChildCount()) +
                                    " children)");
    // Erasing destroys the child's subtree and moves every later child down one index.
    m_children.erase(m_children.begin() + i);
}

XML2_Element* XML2_Element::findChild(const std::string& name)
{
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [&name](const auto& child) { return child->getName() == name; });
    return found == m_children.end() ? nullptr : found->get();
}

const XML2_Element* XML2_Element::findChild(const std::string& name) const
{
    return const_cast<XML2_Element*>(this)->findChild(name);
}

std::string XML2_Element::getPath() const
{
    std::vector<const XML2_Element*> chain;
    // Collects the chain from this element up to the root, then joins it in reverse; e.g. an ENTRY
    // under a root DATABASE gives "DATABASE.ENTRY".
    for (const XML2_Element* element = this; element; element = element->getParent())
        chain.push_back(element);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += (*it)->getName();
    }
    return path;
}

}
