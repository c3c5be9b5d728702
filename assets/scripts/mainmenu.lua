-- The main menu: the whole screen, with the game's name, the current
-- player's welcome, rank and winnings (filled by the menu window itself),
-- and a column of buttons. The main script pushes it and handles its
-- buttons by name:
--   btn_NewGame       a new show
--   btn_ContinueGame  the player's saved show (shown only when there is one)
--   btn_Players       the player choice
--   btn_Options       the options (and from there the credits)
--   btn_Studio        a tour of the studio
--   btn_Honors        the honours class, on or off (for players who earned it),
--                     its check box ticked while on
--   btn_Quit          leaves the game
-- Labels are string-table keys (strings.xml).

local click, roll = "sfx/ButtonPush.ogg", "sfx/rollover.ogg"
local faces = { "ui/button_normal.png", "ui/button_pressed.png", "ui/button_rollover.png" }
local toggles = { "ui/button_normal.png", "ui/button_on.png", "ui/button_rollover.png", "ui/button_on.png" }
local label = { "fonts/default.mvec", 20, Color(235, 238, 250) }
local gold = Color(255, 214, 90)
local centred = kHAlignCenter + kVAlignCenter

-- The column's buttons, the size of their faces, centred on the screen.
local kColumnX, kButtonW, kButtonH = 320, 160, 40

local function MenuButton(name, y, text, extra)
    local t = { name = name, x = kColumnX, y = y, w = kButtonW, h = kButtonH,
        graphics = faces, sound = click, rolloversound = roll,
        SelectLayer(kAllLayers),
        Text{ name = "label", x = 0, y = 0, w = kButtonW, h = kButtonH, label = text, flags = centred, font = label },
    }
    for k, v in pairs(extra or {}) do
        t[k] = v
    end
    return Button(t)
end

-- The honours class, on or off: a toggle whose check box says which, not
-- its colour alone. A toggle shows layer 0 off, 1 on, 2 off under the
-- pointer, 3 on under the pointer (and while pressed, the other state's).
local function HonoursSwitch()
    local t = { name = "btn_Honors", x = 620, y = 540, w = kButtonW, h = kButtonH, type = kToggle,
        graphics = toggles, sound = click, rolloversound = roll }
    for layer = 0, 3 do
        local on = layer == 1 or layer == 3
        table.insert(t, SelectLayer(layer))
        table.insert(t, Bitmap{ name = on and "check_on" or "check_off", x = 10, y = 8,
            image = on and "ui/check_on.png" or "ui/check_off.png", alpha = true })
    end
    table.insert(t, SelectLayer(kAllLayers))
    table.insert(t, Text{ name = "label", x = 40, y = 0, w = kButtonW - 48, h = kButtonH, label = "MENU_HONORS",
        flags = centred + kFitLine, font = label })
    return Button(t)
end

MainMenu{ name = "main_menu", x = 0, y = 0, w = 800, h = 600,
    Bitmap{ name = "backdrop", x = 0, y = 0, image = "ui/title_backdrop.png" },
    Text{ name = "title", x = 0, y = 28, w = 800, h = 80, label = "APP_TITLE", flags = centred,
        font = { "fonts/bold.mvec", 64, gold } },
    -- The rule under the title, above the welcome.
    Bitmap{ name = "rule", x = 180, y = 112, image = "ui/title_rule.png", alpha = true },
    -- As wide as the players dialog, which covers it: a long name shrinks
    -- the line rather than show it around the dialog.
    Text{ name = "txt_welcome", x = 160, y = 120, w = 480, h = 34, label = "", flags = centred + kFitLine,
        font = { "fonts/bold.mvec", 28, Color(255, 255, 255) } },
    Text{ name = "txt_rank", x = 0, y = 158, w = 800, h = 28, label = "", flags = centred,
        font = { "fonts/default.mvec", 22, gold } },
    Text{ name = "txt_earnings", x = 0, y = 188, w = 800, h = 28, label = "", flags = centred,
        font = { "fonts/default.mvec", 22, Color(200, 235, 200) } },

    MenuButton("btn_NewGame", 240, "MENU_NEW_SHOW"),
    MenuButton("btn_ContinueGame", 290, "MENU_CONTINUE"),
    MenuButton("btn_Players", 340, "MENU_PLAYERS"),
    MenuButton("btn_Options", 390, "MENU_OPTIONS"),
    MenuButton("btn_Studio", 440, "MENU_STUDIO"),
    MenuButton("btn_Quit", 510, "MENU_QUIT"),
    HonoursSwitch(),
}()
