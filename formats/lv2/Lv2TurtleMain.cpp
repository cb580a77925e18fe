// grovane-lv2-ttl BUNDLE_DIR BINARY: writes the bundle's manifest.ttl and grovane.ttl from
// the plug-in itself. It builds one Grovane instance without a host and describes its
// parameters (names, symbols, ranges, defaults, units) and the adapter's port layout, so
// that the data the host reads cannot drift from the code. Run by the build.

#include "effect/Grovane.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// The shortest fixed-point text (at least one decimal) that reads back as v, so that
// Turtle reads it as a decimal and not as an integer.
std::string Decimal(double v)
{
    char text[400] = {};
    for (int decimals = 1; decimals <= 20; ++decimals)
    {
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        if (std::strtod(text, nullptr) == v)
            break;
    }
    return text;
}

// A Turtle string literal's body.
std::string Quoted(const char* text)
{
    std::string s = "\"";
    for (const char* p = text; p && *p; ++p)
    {
        if (*p == '"' || *p == '\\')
            s += '\\';
        s += *p;
    }
    return s + "\"";
}

// The LV2 unit for a parameter's unit label, or a unit of its own carrying the label.
std::string Unit(const PluginParam& param)
{
    static const struct
    {
        const char* label;
        const char* unit;
    } kUnits[] = {{"dB", "units:db"}, {"Hz", "units:hz"}, {"kHz", "units:khz"},
                  {"%", "units:pc"},  {"ms", "units:ms"}, {"s", "units:s"}};
    const char* label = param.UnitLabel();
    if (!label || !*label)
        return "";
    for (const auto& u : kUnits)
        if (std::strcmp(label, u.label) == 0)
            return u.unit;
    char render[48];
    std::snprintf(render, sizeof render, "%%.%df %s", param.Precision(), label);
    return "[\n            a units:Unit ;\n            rdfs:label " + Quoted(label) +
           " ;\n            units:symbol " + Quoted(label) + " ;\n            units:render " +
           Quoted(render) + "\n        ]";
}

std::string AudioPort(int index, bool input, const char* symbol, const char* name)
{
    return std::string("        a lv2:AudioPort , ") + (input ? "lv2:InputPort" : "lv2:OutputPort") +
           " ;\n        lv2:index " + std::to_string(index) + " ;\n        lv2:symbol " + Quoted(symbol) +
           " ;\n        lv2:name " + Quoted(name) + "\n";
}

std::string PluginData(const PluginLV2& plug, const char* uri, int channels, const std::string& name)
{
    std::string t = "<" + std::string(uri) + ">\n";
    t += "    a lv2:Plugin , lv2:HighpassPlugin ;\n";
    t += "    doap:name " + Quoted(name.c_str()) + " ;\n";
    t += "    lv2:minorVersion " + std::to_string((plug.EffectVersion(false) >> 8) & 0xFF) + " ;\n";
    t += "    lv2:microVersion " + std::to_string(plug.EffectVersion(false) & 0xFF) + " ;\n";
    t += "    lv2:optionalFeature urid:map , opts:options ;\n";
    t += "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n";
    t += "    lv2:extensionData state:interface ;\n";
    t += "    ui:ui <" + std::string(kLv2UiUri) + "> ;\n";
    t += "    lv2:port [\n";
    const char* inSymbols[2][2] = {{"in", "in_l"}, {"", "in_r"}};
    const char* outSymbols[2][2] = {{"out", "out_l"}, {"", "out_r"}};
    const char* inNames[2][2] = {{"In", "In L"}, {"", "In R"}};
    const char* outNames[2][2] = {{"Out", "Out L"}, {"", "Out R"}};
    const int wide = channels == 2 ? 1 : 0;
    bool first = true;
    const auto next = [&]
    {
        if (!first)
            t += "    ] , [\n";
        first = false;
    };
    for (int c = 0; c < channels; ++c)
    {
        next();
        t += AudioPort(c, true, inSymbols[c][wide], inNames[c][wide]);
    }
    for (int c = 0; c < channels; ++c)
    {
        next();
        t += AudioPort(PluginLV2::FirstAudioOutPort(channels) + c, false, outSymbols[c][wide],
                       outNames[c][wide]);
    }
    for (int i = 0; i < plug.ParamCount(); ++i)
    {
        const PluginParam& p = *plug.ParamAt(i);
        char symbol[PluginParam::kTextSize + 2];
        PluginLV2::PortSymbol(p.ParamName(), symbol, sizeof symbol);
        next();
        t += "        a lv2:InputPort , lv2:ControlPort ;\n";
        t += "        lv2:index " + std::to_string(PluginLV2::FirstControlPort(channels) + i) + " ;\n";
        t += "        lv2:symbol " + Quoted(symbol) + " ;\n";
        t += "        lv2:name " + Quoted(p.ParamName()) + " ;\n";
        t += "        lv2:default " + Decimal(p.DefaultValue()) + " ;\n";
        t += "        lv2:minimum " + Decimal(p.Min()) + " ;\n";
        t += "        lv2:maximum " + Decimal(p.Max());
        const std::string unit = Unit(p);
        if (!unit.empty())
            t += " ;\n        units:unit " + unit;
        t += "\n";
    }
    t += "    ] .\n\n";
    return t;
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f || std::fwrite(text.data(), 1, text.size(), f.get()) != text.size())
    {
        std::fprintf(stderr, "grovane-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: grovane-lv2-ttl BUNDLE_DIR BINARY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string binary = argv[2];
    Lv2HostSetup setup;
    Grovane plug(&setup);

    const std::string prefixes = "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";
    const std::string header = "# Generated by grovane-lv2-ttl from the plug-in's parameters: do not edit.\n";

    std::string manifest = header + prefixes;
    for (const char* uri : {kLv2StereoUri, kLv2MonoUri})
        manifest += "<" + std::string(uri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" + binary +
                    "> ;\n    rdfs:seeAlso <grovane.ttl> .\n\n";
    manifest += "<" + std::string(kLv2UiUri) + ">\n    a ui:X11UI ;\n    ui:binary <" + binary +
                "> ;\n    rdfs:seeAlso <grovane.ttl> .\n";

    std::string data = header + prefixes;
    data += PluginData(plug, kLv2StereoUri, 2, plug.EffectName());
    data += PluginData(plug, kLv2MonoUri, 1, std::string(plug.EffectName()) + " Mono");
    // The editor runs inside the plug-in instance, so the UI needs the host's instance
    // access; it draws into a child of the host's parent window.
    data += "<" + std::string(kLv2UiUri) + ">\n    a ui:X11UI ;\n";
    data += "    lv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access> , ui:parent ;\n";
    data += "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n";
    data += "    lv2:extensionData ui:idleInterface .\n";

    return WriteText(dir + "/manifest.ttl", manifest) && WriteText(dir + "/grovane.ttl", data) ? 0 : 1;
}
