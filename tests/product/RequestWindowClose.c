/* Asks an X window to close as a window manager does: a WM_DELETE_WINDOW client message. No
   tool of the distribution sends one without a window manager (xdotool only destroys windows or
   kills their client), and the standalone test runs on a bare Xvfb.

   With --intern it only creates the atoms of the window-manager protocols: a bare server has them
   only once a window manager runs, and an app that looks them up as it starts finds none, so it
   can't take the close request and asks for properties by a null atom (a BadAtom error each).

   Usage: orbo_request_window_close --intern | orbo_request_window_close <window id> */

#include <X11/Xlib.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int usage (void)
{
    fprintf (stderr, "usage: orbo_request_window_close --intern | orbo_request_window_close <window id>\n");
    return 2;
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return usage();

    const int internOnly = strcmp (argv[1], "--intern") == 0;
    Window window = 0;
    if (!internOnly)
    {
        char* end = NULL;
        errno = 0;
        const unsigned long id = strtoul (argv[1], &end, 0);
        if (errno != 0 || end == argv[1] || *end != '\0' || id == 0)
            return usage();
        window = (Window)id;
    }

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "no X display\n");
        return 1;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XInternAtom (display, "WM_TAKE_FOCUS", False);
    XInternAtom (display, "_NET_WM_PING", False);
    XInternAtom (display, "WM_STATE", False);
    XInternAtom (display, "WM_CHANGE_STATE", False);

    int status = 0;
    if (!internOnly)
    {
        XEvent event;
        memset (&event, 0, sizeof (event));
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)deleteWindow;
        event.xclient.data.l[1] = CurrentTime;

        /* No event mask: the event goes to the client that made the window. */
        if (XSendEvent (display, window, False, NoEventMask, &event) == 0)
        {
            fprintf (stderr, "the close request could not be sent\n");
            status = 1;
        }
    }

    XSync (display, False);
    XCloseDisplay (display);
    return status;
}
