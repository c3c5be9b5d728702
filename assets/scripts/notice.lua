-- Tells the player something at the menus: a title and a message, both
-- string-table keys (gNoticeTitle, gNotice), and OK. Opened with
-- DoModal("scripts/notice.lua").

local click, roll = "sfx/ButtonPush.ogg", "sfx/rollover.ogg"
local body = { "fonts/default.mvec", 16, Color(235, 235, 245) }
local faces = { "ui/button_normal.png", "ui/button_pressed.png", "ui/button_rollover.png" }
local centred = kHAlignCenter + kVAlignCenter

Window{ name = "notice", x = kCenter, y = kCenter, w = 360, h = 300,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel.png", alpha = true, scale = 0.75 },
    Text{ name = "txt_title", x = 20, y = 20, w = 320, h = 32, label = gNoticeTitle or "",
        font = { "fonts/bold.mvec", 22, Color(255, 220, 120) }, flags = centred },
    Text{ name = "txt_notice", x = 20, y = 70, w = 320, h = 140, label = gNotice or "", font = body,
        flags = centred },
    Button{ name = "btn_ok", x = 108, y = 236, graphics = faces, scale = 0.9, close = true,
        sound = click, rolloversound = roll,
        SelectLayer(-1),
        Text{ name = "label", x = 6, y = 4, w = 132, h = 28, label = "player_ok", font = body, flags = centred },
    },
}()
