/*
 * Writes a run's results to disk: the PNG pictures of each step and the HTML pages that show them.
 * nameStepPictures has to run first, because it stores in the Step the file names that
 * writeStepPictures writes to and writeIndex links. writeIndex makes the page of one run, with a
 * table row for each step, and writeRunsIndex makes the page that links several runs. The writers
 * return false with a message in *error when a file cannot be written.
 */
#include "Report.h"

#include "Verdict.h"

#include <cstdio>
#include <fstream>

namespace slyremu {

namespace {

// Three states in one int: negative for no value yet, 0 for off, anything above for on.
std::string acceptedText(int state)
{
    return state < 0 ? "not set" : state ? "on" : "off";
}

void writeList(std::ostream& html, const char* title, const std::vector<std::string>& items)
{
    // An empty list leaves out its title too, so the page shows no heading with nothing under it.
    if (items.empty())
        return;
    html << "<p>" << title << "</p><ul>";
    for (const std::string& i : items)
        html << "<li>" << htmlEscaped(i) << "</li>";
    html << "</ul>\n";
}

// Shared by both kinds of page. The pixelated rendering keeps the browser from blending
// neighbouring lines when it scales a picture to 160 pixels, which matters because single lines
// are what the pictures show.
const char kStyle[] =
        "<style>body{font-family:sans-serif;background:#222;color:#eee}"
        "table{border-collapse:collapse}td,th{padding:6px;vertical-align:top;"
        "border-bottom:1px solid #555}img{width:160px;image-rendering:pixelated;"
        "border:1px solid #666}code{color:#9cf}pre{color:#9cf}</style>";

// Output is buffered, so a full disk may show only when the stream is closed. The state is
// therefore tested after close, not after the last write.
bool closeChecked(std::ofstream& html, const std::string& path, std::string* error)
{
    html.close();
    if (!html) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

std::string driverText(const Step& s)
{
    if (!s.devicePresent)
        return "no device";
    return "sticky " + acceptedText(s.driverSticky) + ", interleave " +
           acceptedText(s.driverInterleave);
}

// Returns text only where the compositor's idea of the two switches differs from what the driver
// holds, and an empty string where they agree. Example: the driver has both off, the compositor
// holds sticky off and interleave on, and it has sent only sticky off. The text then ends in ";
// interleave on never sent (assumed at boot)".
std::string beliefText(const Step& s)
{
    // With no device the value is -2, which equals neither 0 nor 1, so the comparison below always
    // finds a difference. A driver value that was never set counts as off.
    const int sticky = s.devicePresent ? (s.driverSticky > 0 ? 1 : 0) : -2;
    const int interleave = s.devicePresent ? (s.driverInterleave > 0 ? 1 : 0) : -2;
    const int believedSticky = s.stickyState > 0 ? 1 : 0;
    const int believedInterleave = s.interleaveState > 0 ? 1 : 0;
    if (sticky == believedSticky && interleave == believedInterleave)
        return "";
    // The compositor starts with both off and takes interleave for on at
    // the end of boot, without sending either.
    const bool stickySent = s.sentSticky == believedSticky;
    // A switch counts as sent when the last value sent equals the state held now. A different
    // value sent earlier does not count.
    const bool interleaveSent = s.sentInterleave == believedInterleave;
    std::string text = std::string("the compositor's state: sticky ") +
                       (believedSticky ? "on" : "off") + ", interleave " +
                       (believedInterleave ? "on" : "off");
    if (stickySent && interleaveSent)
        return text + ", as it last sent them";
    if (!stickySent && !interleaveSent)
        return text + ", neither of them sent (assumed at boot)";
    // Exactly one of the two was sent at this point, so naming the other one is enough.
    return text + "; " + (stickySent ? "interleave " : "sticky ") +
           ((stickySent ? believedInterleave : believedSticky) ? "on" : "off") +
           " never sent (assumed at boot)";
}

// Makes text fit for element content and for attributes in double quotes. Single quotes pass
// unchanged, so attributes built with this function must not be delimited by them. The input is
// read once, so the ampersands it adds are not escaped again, and the bytes of multi-byte UTF-8
// characters go through as they are.
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes no file. It fills in the step's names and returns the same names, so that the caller can
// list them before the pictures exist. The step's number, name and tv flag must be set before the
// call.
std::vector<std::string> nameStepPictures(Step* step)
{
    char prefix[64];
    // Step 3 called turn gives the base 03-turn. The leading zero keeps files in step order when
    // sorted by name up to step 99; a step 100 would simply have three digits.
    std::snprintf(prefix, sizeof prefix, "%02d-", step->number);
    const std::string base = prefix + step->name;
    step->frameFile = base + "-frame.png";
    step->linesFile = base + "-lines.png";
    step->betweenFile = base + "-between.png";
    step->leftEyeFile = base + "-left-eye.png";
    step->rightEyeFile = base + "-right-eye.png";
    std::vector<std::string> names = {step->frameFile, step->linesFile, step->betweenFile,
                                      step->leftEyeFile, step->rightEyeFile};
    // tvFile is filled only for a step with a TV. writeIndex takes an empty name to mean that
    // there is no picture.
    if (step->tv) {
        step->tvFile = base + "-tv.png";
        names.push_back(step->tvFile);
    }
    return names;
}

// rowType selects the lines for the two panel pictures, while the eye pictures arrive ready made
// from eyePictures. The chain stops at the first failure, so *error tells of that file, and those
// written before it stay in the folder. The TV picture is not written here.
bool writeStepPictures(const std::string& dir, const Picture& frame, const EyePictures& eyes,
                       bool rowType, const Step* step, std::string* error)
{
    return writePng(dir + "/" + step->frameFile, frame, error) &&
           writePng(dir + "/" + step->linesFile, linesView(frame, rowType), error) &&
           writePng(dir + "/" + step->betweenFile, betweenView(frame, rowType), error) &&
           writePng(dir + "/" + step->leftEyeFile, eyes.left, error) &&
           writePng(dir + "/" + step->rightEyeFile, eyes.right, error);
}

bool writeIndex(const std::string& dir, const RunInfo& run, const std::vector<Step>& steps,
                std::string* error)
{
    const std::string path = dir + "/index.html";
    std::ofstream html(path);
    if (!html) {
        *error = "cannot write " + path;
        return false;
    }
    // These lines follow run.rowType, whereas the paragraph on the panel follows run.panel. They
    // are separate values and can disagree. The text consists of fixed words and numbers, so it
    // goes into the page without escaping.
    const std::string lines = maskLinesText(run.rowType, run.frameWidth, run.frameHeight);
    // One step with a TV is enough to give the whole table the extra column.
    bool tv = false;
    for (const Step& s : steps)
        tv = tv || s.tv;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         << "<title>Stereo compositor: " << htmlEscaped(run.title) << "</title>\n"
         << kStyle << "</head><body>\n"
         << "<h1>Emulator run: " << htmlEscaped(run.title) << "</h1>\n<p>" << htmlEscaped(run.about)
         << "</p>\n"
         << "<p>Configuration:</p><pre>" << htmlEscaped(run.config) << "</pre>\n";
    writeList(html, "Warnings about the configuration:", run.configWarnings);
    // The title is a temporary string. It lives until the end of this full statement, so the
    // pointer from c_str holds for the duration of the call.
    writeList(html,
              ("For this panel (" + panelText(run.panel) +
               (run.panelAssumed ? ", assumed: the scenario's own; --panel names yours" : "") +
               ") change:")
                      .c_str(),
              run.configFixes);
    // The other orientation is half a turn further: 270 gives 450 % 360 = 90.
    html << "<p>Panel: barrier along its " << (run.panel.rows ? "rows" : "columns") << "; held at "
         << run.panel.leftOnLines << "&deg; the left eye sees the mask's lines, at "
         << (run.panel.leftOnLines + 180) % 360 << "&deg; the right eye.</p>\n"
         << "<p><b>Panel frame</b> (frame, lines, between): the picture as the panel holds it, "
            "upright with the phone at 0&deg;. The mask's lines are "
         << lines << "; <i>lines</i> and <i>between</i> repeat each line over its neighbour.</p>\n"
         << "<p><b>Viewer's frame</b> (left eye, right eye): what each eye sees through the "
            "panel with the phone held at the step's orientation, turned so that it reads as "
            "the viewer sees it and stretched back to the full picture. The barrier stands only "
            "while the panel's driver has accepted interleave on; without it both eyes see the "
            "whole frame.</p>\n"
         << "<p><b>What each eye sees</b>: " << htmlEscaped(verdictRule()) << "</p>\n"
         << "<table><tr><th>step</th><th>display</th><th>layer</th><th>panel (driver)</th>"
            "<th>frame<br>(panel)</th><th>lines<br>(panel: "
         << lines
         << ")</th><th>between<br>(panel)</th><th>left eye<br>(viewer)</th>"
            "<th>right eye<br>(viewer)</th>"
         << (tv ? "<th>TV<br>(no barrier)</th>" : "") << "</tr>\n";
    for (const Step& s : steps) {
        html << "<tr><td>" << s.number << " <b>" << htmlEscaped(s.name) << "</b></td>"
             << "<td>" << s.rotation << "&deg;</td><td>";
        // on, type and swap belong to a layer, so they are printed only for a step that has one.
        if (s.hasLayer)
            html << "on " << s.on << ", type " << s.type << ", swap " << s.swap
                 << (s.registered ? "<br>registered" : "<br>not registered");
        else
            html << "no application surface";
        html << "<br>" << htmlEscaped(s.eyesText);
        if (s.tv)
            html << "<br>" << htmlEscaped(s.tvText);
        for (const std::string& f : s.fixes)
            html << "<br><b>fix: " << htmlEscaped(f) << "</b>";
        if (!s.note.empty())
            html << "<br><b>why: " << htmlEscaped(s.note) << "</b>";
        html << "</td><td>" << htmlEscaped(driverText(s));
        // Appears only in rows where compositor and driver disagree, since the text is empty
        // otherwise.
        const std::string belief = beliefText(s);
        if (!belief.empty())
            html << "<br><i>" << htmlEscaped(belief) << "</i>";
        for (const std::string& r : s.requests)
            html << "<br><code>" << htmlEscaped(r) << "</code>";
        html << "</td>";
        // The order must match the column headings above. An empty name yields no cell, which
        // would shift the ones after it; the TV picture, the one that can be absent by design,
        // therefore comes last.
        for (const std::string* f : {&s.frameFile, &s.linesFile, &s.betweenFile, &s.leftEyeFile,
                                     &s.rightEyeFile, &s.tvFile})
            if (!f->empty())
                html << "<td><a href=\"" << htmlEscaped(*f) << "\"><img src=\"" << htmlEscaped(*f)
                     << "\" alt=\"" << htmlEscaped(*f) << "\"></a></td>";
        html << "</tr>\n";
    }
    html << "</table></body></html>\n";
    return closeChecked(html, path, error);
}

// runs and folders belong together by position, and the loop stops at the end of the shorter one.
// The links are relative to dir, so the folder can be moved as a whole, and each one expects an
// index.html that writeIndex has put in that subfolder.
bool writeRunsIndex(const std::string& dir, const std::vector<RunInfo>& runs,
                    const std::vector<std::string>& folders, std::string* error)
{
    const std::string path = dir + "/index.html";
    std::ofstream html(path);
    if (!html) {
        *error = "cannot write " + path;
        return false;
    }
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         << "<title>Stereo compositor: emulator scenarios</title>\n"
         << kStyle << "</head><body>\n<h1>Emulator scenarios</h1>\n<ul>\n";
    for (size_t i = 0; i < runs.size() && i < folders.size(); ++i)
        html << "<li><a href=\"" << htmlEscaped(folders[i]) << "/index.html\">"
             << htmlEscaped(runs[i].title) << "</a>: " << htmlEscaped(runs[i].about) << "</li>\n";
    html << "</ul></body></html>\n";
    // The result of the whole page is decided here, as the writes above are not tested one by one.
    return closeChecked(html, path, error);
}

} // namespace slyremu
