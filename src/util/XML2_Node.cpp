/*
 * Constructs a node with its kind and name; the one-argument form gives kPlain, and every node
 * starts without a parent.
 */
#include "util/XML2_Node.h"

#include <utility>

namespace util::xml {

XML2_Node::XML2_Node(std::string name) : XML2_Node(kPlain, std::move(name))
{
}

XML2_Node::XML2_Node(std::int32_t kind, std::string name) : m_kind(kind), m_name(std::move(name))
{
}

XML2_Node::~XML2_Node() = default;

}
