#pragma once

// The console's output code page set to UTF-8 (65001) for the object's life, and put back
// after it. The program writes UTF-8: texts from the network, file names, the system's
// messages; a console in its OEM code page (437, 850...) would show those bytes as other
// characters. The code page belongs to the console, which the command prompt that started the
// program shares, so it must be put back however the process ends: by the destructor at the
// end of main, by a console control handler when Ctrl-C's or the window's default handling
// ends the process (ExitProcess, which runs no destructor of main's objects; the handler is
// registered first, so it is called only after every later handler has declined the event),
// and by restore() from code that ends the process with TerminateProcess. Without a console
// (output redirected by a service or a script) nothing is changed. One object at a time.
class ConsoleCodePage {
public:
    ConsoleCodePage();
    ~ConsoleCodePage();
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

    // Puts the code page back now; later calls and the destructor then do nothing.
    static void restore() noexcept;
};
