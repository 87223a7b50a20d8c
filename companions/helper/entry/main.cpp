/*
 * Hands control to helper::Main and returns its result as exit status.
 */
#include "companions/helper/Helper.h"

int main() {
    return helper::Main();
}
