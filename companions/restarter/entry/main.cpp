/*
 * Program entry: hands over to restarter::Main and returns its exit code.
 */
#include "companions/restarter/Restarter.h"

int main() {
    return restarter::Main();
}
