// A stand-in for plasmashell on a private session bus: owns org.kde.plasmashell,
// answers evaluateScript on /PlasmaShell and records every script it gets in the
// file named by its first argument. It understands just enough of the desktop
// scripts to keep the image plugin's values: writeConfig("Key", value) stores,
// print("Key=" + d.readConfig("Key") + ...) answers "Key=value", and a script that
// writes reports "changed=<desktops>". With --no-desktops there is no desktop.
// Runs until SIGTERM.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include <gio/gio.h>
#include <glib-unix.h>

namespace {

std::string g_record;
bool g_desktops = true;
std::map<std::string, std::string> g_config;

// The value of a JavaScript literal as the script wrote it: a string's contents
// (with \" \\ and \xHH undone) or the number's text.
std::string LiteralValue(const std::string& literal)
{
    if (literal.empty() || literal[0] != '"')
        return literal;
    std::string value;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] != '\\') {
            value += literal[i];
        } else if (literal[i + 1] == 'x' && i + 3 < literal.size()) {
            value += static_cast<char>(std::stoi(literal.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            value += literal[++i];
        }
    }
    return value;
}

std::string Evaluate(const std::string& script)
{
    std::ofstream(g_record, std::ios::app) << script << "\n----\n";
    if (!g_desktops)
        return script.find("writeConfig") == std::string::npos ? "" : "changed=0\n";
    static const std::regex kWrite(R"re(writeConfig\("(\w+)", ("(?:[^"\\]|\\.)*"|[0-9]+)\))re");
    static const std::regex kRead(R"re(readConfig\("(\w+)"\))re");
    std::string output;
    bool wrote = false;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), kWrite); it != std::sregex_iterator(); ++it) {
        g_config[(*it)[1]] = LiteralValue((*it)[2]);
        wrote = true;
    }
    for (auto it = std::sregex_iterator(script.begin(), script.end(), kRead); it != std::sregex_iterator(); ++it)
        output += std::string((*it)[1]) + "=" + g_config[(*it)[1]] + "\n";
    if (wrote)
        output += "changed=1\n";
    return output;
}

const char kIntrospection[] = "<node><interface name='org.kde.PlasmaShell'>"
                              "<method name='evaluateScript'><arg type='s' name='script' direction='in'/>"
                              "<arg type='s' direction='out'/></method></interface></node>";

void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer)
{
    if (std::string(method) != "evaluateScript") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        return;
    }
    const gchar* script = nullptr;
    g_variant_get(parameters, "(&s)", &script);
    const std::string output = Evaluate(script);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", output.c_str()));
}

gboolean Quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    g_record = argv[1];
    g_desktops = !(argc > 2 && std::string(argv[2]) == "--no-desktops");
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "no bus: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/PlasmaShell", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    g_bus_own_name_on_connection(bus, "org.kde.plasmashell", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                 nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, Quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node);
    g_object_unref(bus);
    return 0;
}
