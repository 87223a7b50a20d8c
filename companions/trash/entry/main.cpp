/*
 * Runs trash::Main and returns its result as the exit status.
 */
#include "companions/trash/Trash.h"

int main() {
    return trash::Main();
}
