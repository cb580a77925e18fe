// The editor's Windows services away from its window: message boxes, URL launching, the
// folder queries and the file and colour dialogs. The system libraries they need (the
// shell, the common dialogs, the connection state) are loaded only for the call.
#include "graphics/GraphicsWin.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// A function of a system library that the editor needs only now and then (dialogs, the
// shell, the connection state): the library is loaded for the call and let go afterwards.
// Loading the plug-in (hosts load every plug-in they scan) thus loads only kernel32,
// user32, gdi32 and advapi32, not these libraries and everything they pull in.
template <class Function> class SystemCall
{
public:
    // The library is loaded here and freed in the destructor, so a function taken through
    // operator* may be called only while this object lives; declaring it as a local keeps the
    // library loaded for just the call's scope.
    SystemCall(const char* library, const char* name) : module_(LoadLibraryA(library))
    {
        // A failed LoadLibraryA leaves function_ as none, as does a missing export, so every
        // caller tests *call before calling through it.
        if (module_)
            function_ = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    ~SystemCall()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Copies are forbidden because two objects would each call FreeLibrary on the one module.
    SystemCall(const SystemCall&) = delete;
    SystemCall& operator=(const SystemCall&) = delete;
    // None when the library or the function is missing.
    Function operator*() const { return function_; }

private:
    HMODULE module_;
    Function function_ = nullptr;
};

// The signatures of those functions.
using ConnectedStateFunction = BOOL(WINAPI*)(LPDWORD, DWORD);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
using SpecialFolderFunction = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
using FolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
using FileDialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
using ColourDialogFunction = BOOL(WINAPI*)(LPCHOOSECOLORA);

// Copies the part of path up to and including its last backslash into out; out stays
// empty without one.
void StoreFolderOf(const char* path, TextBuffer& out)
{
    // The length includes the backslash itself: for "C:\Plugins\x.dll" out becomes "C:\Plugins\"
    // (11 characters), so folders end in the separator.
    const char* slash = std::strrchr(path, '\\');
    if (slash)
        out.Set(path, static_cast<int>(slash - path + 1));
}

void FolderOfModule(HMODULE module, TextBuffer& out)
{
    // Cleared first so that any failure below leaves out empty, as the folder queries promise.
    out.Clear();
    char path[256] = {};
    // A module of none names the executable of the process, which gives the host's folder.
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0)
        return;
    // GetModuleFileNameA may fill the buffer without a terminator when the path is too long; this
    // forces one before the search for the backslash.
    path[sizeof path - 1] = '\0';
    StoreFolderOf(path, out);
}

// On WM_INITDIALOG, lParam points at the CHOOSECOLORA given to ChooseColorA, whose lCustData
// carries ChooseColour's prompt; a nonempty prompt becomes the dialog's title. Answering 0 leaves
// the message to the dialog's own handling.
UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        const char* prompt = choose ? reinterpret_cast<const char*>(choose->lCustData) : nullptr;
        if (prompt && *prompt)
            SetWindowTextA(dialog, prompt);
    }
    return 0;
}

// The state for EnumWindows: the process and window class sought, and the first matching window,
// which stays none when nothing matches.
struct TopWindowSearch
{
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK FindTopWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<TopWindowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[256] = {};
    if (process == search->process && GetClassNameA(window, name, sizeof name) > 0 &&
        std::strcmp(name, search->className) == 0)
    {
        search->found = window;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND__* GraphicsWin::TopLevelWindow()
{
    // The cached window is answered only while it still exists.
    if (topWindow_ && IsWindow(topWindow_))
        return topWindow_;
    topWindow_ = nullptr;
    if (window_)
    {
        // With an editor window, GetParent is followed to the root and the root's class is
        // remembered; when the editor window is itself the root, no top window is recorded.
        HWND top = window_;
        while (HWND up = GetParent(top))
            top = up;
        if (top != window_)
        {
            topWindow_ = top;
            GetClassNameA(top, topWindowClass_, sizeof topWindowClass_);
        }
    }
    else if (topWindowClass_[0] != '\0')
    {
        // Without an editor window, a top-level window of this process with the remembered class
        // is looked for instead.
        TopWindowSearch search{GetCurrentProcessId(), topWindowClass_, nullptr};
        EnumWindows(FindTopWindow, reinterpret_cast<LPARAM>(&search));
        topWindow_ = search.found;
    }
    return topWindow_;
}

int GraphicsWin::ShowMessageBox(const char* text, const char* caption, int type)
{
    return MessageBoxA(TopLevelWindow(), text, caption, static_cast<UINT>(type));
}

bool GraphicsWin::LaunchURL(const char* url, const char* caption, const char* confirmText,
                            const char* errorText)
{
    if (!url || !*url)
        return false;
    // With a confirmation, any answer but Yes ends here, without opening and without the error
    // message.
    if (confirmText && MessageBoxA(window_, confirmText, caption, MB_YESNO) != IDYES)
        return false;
    DWORD connection = 0;
    const SystemCall<ConnectedStateFunction> connected("wininet.dll", "InternetGetConnectedState");
    const SystemCall<ShellExecuteFunction> shellExecute("shell32.dll", "ShellExecuteA");
    // The URL is opened only when the connection query reports a connection; a missing library or
    // function, or no connection, falls through to the error message.
    if (*connected && *shellExecute && (*connected)(&connection, 0))
    {
        const auto result = reinterpret_cast<intptr_t>(
            (*shellExecute)(window_, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteA reports success with a value above 32; lower values are error codes.
        if (result > 32)
            return true;
    }
    if (errorText)
        MessageBoxA(window_, errorText, caption, MB_OK);
    return false;
}

void GraphicsWin::ExecutableFolder(TextBuffer& out)
{
    FolderOfModule(nullptr, out);
}

void GraphicsWin::ModuleFolder(TextBuffer& out)
{
    FolderOfModule(module_, out);
}

void GraphicsWin::DesktopFolder(TextBuffer& out)
{
    out.Clear();
    char path[MAX_PATH] = {};
    const SystemCall<SpecialFolderFunction> query("shell32.dll", "SHGetSpecialFolderPathA");
    // FALSE asks the shell not to create the folder; on failure out stays empty.
    if (*query && (*query)(nullptr, path, CSIDL_DESKTOP, FALSE))
        out.Set(path);
}

void GraphicsWin::LocalAppDataFolder(TextBuffer& out)
{
    out.Clear();
    char path[MAX_PATH] = {};
    const SystemCall<FolderPathFunction> query("shell32.dll", "SHGetFolderPathA");
    if (*query && SUCCEEDED((*query)(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path)))
        out.Set(path);
}

void GraphicsWin::AskForFile(TextBuffer& out, int action, TextBuffer& folder, const char* extensions)
{
    // Without an editor window the dialog has no owner and is not shown; out answers as a cancel.
    if (!window_)
    {
        out.Clear();
        return;
    }
    char file[256] = {};
    // The initial name is cut to 255 characters; the same buffer receives the chosen path.
    std::strncpy(file, out.Get(), sizeof file - 1);
    // An empty starting folder defaults to the desktop.
    if (folder.Empty())
        DesktopFolder(folder);

    // "*.a;*.b" twice (description and pattern), each terminated, then the list's end.
    std::string pattern;
    if (extensions)
    {
        const char* p = extensions;
        // Runs of spaces are skipped: "png fxp" and " png  fxp " both give "*.png;*.fxp".
        while (*p)
        {
            while (*p == ' ')
                ++p;
            const char* end = p;
            while (*end && *end != ' ')
                ++end;
            if (end > p)
            {
                if (!pattern.empty())
                    pattern += ';';
                pattern += "*.";
                pattern.append(p, static_cast<std::size_t>(end - p));
            }
            p = end;
        }
    }
    std::string filter;
    if (!pattern.empty())
    {
        // std::string keeps the embedded terminators, and c_str adds one more; with no extensions
        // the dialog gets no filter at all.
        filter = pattern;
        filter += '\0';
        filter += pattern;
        filter += '\0';
        filter += '\0';
    }

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = folder.Empty() ? nullptr : folder.Get();
    // Saving asks before overwriting; opening requires the file to exist.
    dialog.Flags =
        action == 1 ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const SystemCall<FileDialogFunction> ask("comdlg32.dll",
                                             action == 1 ? "GetSaveFileNameA" : "GetOpenFileNameA");
    // A missing function, a cancel or a dialog failure all empty out and leave folder as it was.
    if (!*ask || !(*ask)(&dialog))
    {
        out.Clear();
        return;
    }
    file[sizeof file - 1] = '\0';
    out.Set(file);
    char drive[_MAX_DRIVE] = {};
    char directory[_MAX_DIR] = {};
    // The path is shorter than the buffers, so the split cannot overrun them.
    _splitpath(file, drive, directory, nullptr, nullptr);
    char joined[_MAX_DRIVE + _MAX_DIR] = {};
    // folder gets drive and directory only, so "C:\Presets\a.fxp" gives "C:\Presets\", ending in
    // the separator.
    std::snprintf(joined, sizeof joined, "%s%s", drive, directory);
    folder.Set(joined);
}

bool GraphicsWin::ChooseColour(ColourRGBA& colour, const char* prompt)
{
    // Without a window no dialog is shown and colour is unchanged.
    if (!window_)
        return false;
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.rgbResult = colour.ToColourRef();
    // customColours_ belongs to this object, so the dialog's custom colours carry over from one
    // call to the next.
    dialog.lpCustColors = customColours_;
    // CC_ENABLEHOOK makes the dialog call lpfnHook, which titles it with the prompt passed in
    // lCustData.
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
    dialog.lCustData = reinterpret_cast<LPARAM>(prompt);
    dialog.lpfnHook = ColourDialogHook;
    const SystemCall<ColourDialogFunction> choose("comdlg32.dll", "ChooseColorA");
    if (!*choose || !(*choose)(&dialog))
        return false;
    // Alpha is left as the caller set it.
    colour.R = GetRValue(dialog.rgbResult);
    colour.G = GetGValue(dialog.rgbResult);
    colour.B = GetBValue(dialog.rgbResult);
    return true;
}
