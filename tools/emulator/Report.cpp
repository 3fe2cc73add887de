#include "Report.h"

#include <cstdio>
#include <fstream>

namespace slyremu {

namespace {

std::string stateText(int state)
{
    return state < 0 ? "not sent" : state ? "on" : "off";
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool writeStepPictures(const std::string& dir, const Picture& frame, bool rowType,
                       Step* step, std::string* error)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02d-", step->number);
    const std::string base = prefix + step->name;
    step->frameFile = base + "-frame.png";
    step->linesFile = base + "-lines.png";
    step->betweenFile = base + "-between.png";
    return writePng(dir + "/" + step->frameFile, frame, error) &&
           writePng(dir + "/" + step->linesFile, linesView(frame, rowType), error) &&
           writePng(dir + "/" + step->betweenFile, betweenView(frame, rowType), error);
}

bool writeIndex(const std::string& dir, const std::vector<Step>& steps, bool rowType,
                std::string* error)
{
    const std::string path = dir + "/index.html";
    std::ofstream html(path);
    if (!html) {
        *error = "cannot write " + path;
        return false;
    }
    const char* lines = rowType ? "even rows" : "even columns";
    const char* between = rowType ? "odd rows" : "odd columns";
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         << "<title>Stereo compositor: emulator run</title>\n"
         << "<style>body{font-family:sans-serif;background:#222;color:#eee}"
            "table{border-collapse:collapse}td,th{padding:6px;vertical-align:top;"
            "border-bottom:1px solid #555}img{width:160px;image-rendering:pixelated;"
            "border:1px solid #666}code{color:#9cf}</style></head><body>\n"
         << "<h1>Emulator run</h1>\n<p>Each step shows the composed frame and what each "
            "eye gets through the panel: the mask's lines (" << lines
         << ") and the pixels between them (" << between
         << "), each stretched back to the full frame.</p>\n"
         << "<table><tr><th>step</th><th>display</th><th>layer</th><th>panel</th>"
            "<th>frame</th><th>lines (" << lines << ")</th><th>between (" << between
         << ")</th></tr>\n";
    for (const Step& s : steps) {
        html << "<tr><td>" << s.number << " <b>" << escaped(s.name) << "</b></td>"
             << "<td>" << s.rotation << "&deg;</td>"
             << "<td>on " << s.on << ", type " << s.type << ", swap " << s.swap
             << (s.registered ? "<br>registered" : "<br>not registered") << "</td>"
             << "<td>sticky " << stateText(s.stickyState) << "<br>interleave "
             << stateText(s.interleaveState);
        for (const std::string& r : s.requests)
            html << "<br><code>" << escaped(r) << "</code>";
        html << "</td>";
        for (const std::string* f : {&s.frameFile, &s.linesFile, &s.betweenFile})
            html << "<td><a href=\"" << escaped(*f) << "\"><img src=\"" << escaped(*f)
                 << "\" alt=\"" << escaped(*f) << "\"></a></td>";
        html << "</tr>\n";
    }
    html << "</table></body></html>\n";
    html.close();
    if (!html) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace slyremu
